#include "ui/AttachmentPopUp.h"

#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewCells.h"

#include <utility>

namespace {

OptionListSheet::Look choiceListLook()
{
    OptionListSheet::Look look;
    look.name = QStringLiteral("attachmentPopUpTable");
    look.searchField = false;
    look.fitRowsUpTo = AttachmentPopUp::maximumShownHeight;
    return look;
}

// The rows keep a glyph's character, as the icon font shows it; the font draws it by its role.
QPixmap iconOf(const std::optional<QString> &glyph)
{
    if (!glyph)
        return {};
    const QStringList names = platform::IconGlyphs::names();
    for (const QString &name : names)
        if (platform::IconGlyphs::text(name) == *glyph)
            return platform::IconGlyphs::pixmap(name, QSize(AttachmentPopUp::iconSize, AttachmentPopUp::iconSize),
                                                platform::NamedColors::color(QStringLiteral("ChoiceIconColor")));
    return {};
}

} // namespace

AttachmentPopUp::AttachmentPopUp(const QList<DefaultDataHolder> &tableValue,
                                 const std::optional<DefaultDataHolder> &selectedItem, Selection selection,
                                 QObject *parent)
    : OptionListSheet(choiceListLook(), parent), tableValue_(tableValue), selectedItem_(selectedItem),
      selection_(std::move(selection))
{
}

int AttachmentPopUp::numberOfRows(platform::TableView *, int) { return int(tableValue_.size()); }

QWidget *AttachmentPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    const DefaultDataHolder &row = tableValue_.at(indexPath.row);
    cell->textLabel()->setText(row.name.value_or(QString()));
    // Every user gives each row an icon; a row without one shows its title alone.
    cell->imageView()->setPixmap(iconOf(row.imageFontAwsome));
    // A reused cell may come from a waiting row.
    cell->setEnabled(!row.waiting);
    return cell;
}

bool AttachmentPopUp::choosable(const platform::IndexPath &indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < tableValue_.size() && tableValue_.at(indexPath.row).name.has_value()
           && !tableValue_.at(indexPath.row).waiting;
}

bool AttachmentPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    // Rows are told apart by their titles; two rows without one count as the same.
    return selectedItem_ && indexPath.row < tableValue_.size() && selectedItem_->name == tableValue_.at(indexPath.row).name;
}

void AttachmentPopUp::choose(const platform::IndexPath &indexPath)
{
    selectedItem_ = tableValue_.at(indexPath.row);
    if (selection_)
        selection_(*selectedItem_);
}
