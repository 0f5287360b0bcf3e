#include "ui/TableViewWithDescription.h"

#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "ui/ListCellLook.h"

#include <QLabel>

TableViewWithDescription::TableViewWithDescription(Style, const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(Style::Subtitle, reuseIdentifier, parent)
{
    ListCellLook::apply(this);
    detailTextLabel()->setWordWrap(true);
}

void TableViewWithDescription::setSelected(bool selected, bool animated)
{
    platform::TableViewCell::setSelected(selected, animated);
    setAccessoryType(selected ? Accessory::Checkmark : Accessory::None);
    // The mark is drawn as a picture of the glyph, so it shows whole in any row height.
    if (selected && !accessoryView()) {
        auto *mark = new QLabel;
        mark->setObjectName(QStringLiteral("checkMark"));
        mark->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("check-mark"), QSize(18, 18),
                                                     platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
        setAccessoryView(mark);
    } else if (!selected && accessoryView()) {
        setAccessoryView(nullptr);
    }
}
