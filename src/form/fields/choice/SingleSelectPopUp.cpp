#include "form/fields/choice/SingleSelectPopUp.h"

#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>

using platform::Json;

namespace {

constexpr int glyphSide = 20;

} // namespace

SingleSelectPopUp::SingleSelectPopUp(const Options &tableValue, const Json &json,
                                     const std::optional<MultiSingleSelectDataHolder> &selectedItem,
                                     Selection selection, QObject *parent)
    : FieldOptionSheet(QStringLiteral("singleSelectPopUp"), Choice::Single, tableValue, json, parent),
      selectedItem(selectedItem), selection(std::move(selection))
{
}

bool SingleSelectPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    // Two options without a value are the same choice.
    return selectedItem && item(indexPath.row).value == selectedItem->value;
}

QWidget *SingleSelectPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewWithDescription *>(
        table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
    if (!cell)
        cell = new TableViewWithDescription;
    const MultiSingleSelectDataHolder &option = item(indexPath.row);
    cell->textLabel()->setText(option.label.value_or(QString()));
    cell->detailTextLabel()->clear();
    cell->detailTextLabel()->hide();
    QLabel *image = cell->imageView();
    if (option.image) {
        image->setFixedSize(glyphSide, glyphSide);
        image->setPixmap(platform::IconGlyphs::pixmap(*option.image, QSize(glyphSide, glyphSide),
                                                      platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
        image->show();
    } else {
        image->clear();
        image->hide();
    }
    return cell;
}

void SingleSelectPopUp::choose(const platform::IndexPath &indexPath)
{
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    selectedItem = option;
    if (selection)
        selection(option);
}
