#include "ui/ListCellLook.h"

#include "platform/ui/NamedColors.h"
#include "platform/ui/TableViewCell.h"

#include <QLabel>

void ListCellLook::apply(platform::TableViewCell *cell)
{
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    cell->contentView()->setAutoFillBackground(false);
    QLabel *title = cell->textLabel();
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    title->setPalette(p);
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
}
