#include "form/fields/choice/SingleSelectPopUp.h"

#include "form/fields/choice/OptionListTable.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>

using platform::Json;

namespace {

constexpr int glyphSide = 20;

} // namespace

SingleSelectPopUp::SingleSelectPopUp(const QList<MultiSingleSelectDataHolder> &tableValue, const Json &json,
                                     const std::optional<MultiSingleSelectDataHolder> &selectedItem,
                                     Selection selection, QObject *parent)
    : platform::ViewController(parent), tableValue(tableValue), selectedItem(selectedItem),
      selection(std::move(selection)), data(json.isObject() ? json : Json::array()),
      fieldId(json["fieldId"].string().value_or(QString()))
{
    foldTexts();
}

void SingleSelectPopUp::foldTexts()
{
    folded_.clear();
    folded_.reserve(tableValue.size());
    for (const MultiSingleSelectDataHolder &option : std::as_const(tableValue))
        folded_.append({option.label ? option.label->toCaseFolded() : QString(),
                        option.value ? option.value->toCaseFolded() : QString()});
}

QList<MultiSingleSelectDataHolder> SingleSelectPopUp::filtered(const QString &text)
{
    if (folded_.size() != tableValue.size())
        foldTexts();
    const QString needle = text.toCaseFolded();
    QList<MultiSingleSelectDataHolder> found;
    for (qsizetype i = 0; i < folded_.size(); ++i) {
        const MultiSingleSelectDataHolder &option = tableValue.at(i);
        // An absent text has nothing to match, not even the empty search.
        if ((option.label && folded_.at(i).first.contains(needle))
            || (option.value && folded_.at(i).second.contains(needle)))
            found.append(option);
    }
    return found;
}

QList<MultiSingleSelectDataHolder> SingleSelectPopUp::matching(const QList<MultiSingleSelectDataHolder> &options,
                                                               const QString &text)
{
    const QString needle = text.toCaseFolded();
    QList<MultiSingleSelectDataHolder> found;
    for (const MultiSingleSelectDataHolder &option : options) {
        if ((option.label && option.label->toCaseFolded().contains(needle))
            || (option.value && option.value->toCaseFolded().contains(needle)))
            found.append(option);
    }
    return found;
}

SingleSelectPopUp::~SingleSelectPopUp()
{
    delete table_.data();
}

void SingleSelectPopUp::search(const std::optional<QString> &text)
{
    searchItemString = text;
    searchResultContent.clear();
    searchActive = text.has_value();
    if (searchActive)
        searchResultContent = filtered(*text);
    reload();
}

QWidget *SingleSelectPopUp::loadView()
{
    auto *table = OptionListTable::make(QStringLiteral("singleSelectPopUp"), preferredHeight);
    table_ = table;
    return table;
}

void SingleSelectPopUp::viewDidLoad()
{
    setDefinesPresentationContext(true);
    table_->setDataSource(this);
    table_->setDelegate(this);
    QPointer<SingleSelectPopUp> self(this);
    searchView_ = OptionListTable::addSearch(table_, headerHeight, [self](const std::optional<QString> &text) {
        if (self)
            self->search(text);
    });
    reload();
}

void SingleSelectPopUp::reload()
{
    if (!table_)
        return;
    table_->reloadData();
    if (!selectedItem)
        return;
    const QList<MultiSingleSelectDataHolder> &list = shown();
    for (int row = 0; row < list.size(); ++row) {
        // Two options without a value are the same choice.
        if (list.at(row).value == selectedItem->value) {
            table_->selectRow(platform::IndexPath{0, row}, true, platform::TableView::ScrollPosition::None);
            break;
        }
    }
}

int SingleSelectPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(shown().size());
}

QWidget *SingleSelectPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewWithDescription *>(
        table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
    if (!cell)
        cell = new TableViewWithDescription;
    const MultiSingleSelectDataHolder &option = shown().at(indexPath.row);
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

std::optional<platform::IndexPath> SingleSelectPopUp::willSelectRow(platform::TableView *table,
                                                                    const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    // An option without a value stands for no choice: the tap leaves everything as it is.
    if (indexPath.row < 0 || indexPath.row >= shown().size() || !shown().at(indexPath.row).value)
        return std::nullopt;
    return indexPath;
}

void SingleSelectPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (indexPath.row < 0 || indexPath.row >= shown().size())
        return;
    const MultiSingleSelectDataHolder option = shown().at(indexPath.row);
    if (!option.value)
        return;
    selectedItem = option;
    if (selection)
        selection(option);
}
