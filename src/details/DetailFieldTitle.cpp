#include "details/DetailFieldTitle.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QLabel>

void DetailFieldTitle::style(QLabel *title)
{
    title->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    title->setPalette(palette);
}
