#include "form/fields/choice/MultiSelectPopUp.h"

#include "form/fields/choice/OptionListTable.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "ui/SearchView.h"
#include "ui/TableViewCells.h"

#include <QLabel>

#include <algorithm>

using platform::Json;

MultiSelectPopUp::MultiSelectPopUp(const Options &values, const Json &json, const std::optional<Options> &checkedValues,
                                   Selection selection, QObject *parent)
    : platform::ViewController(parent), selection(std::move(selection)), tableValue(values),
      checkedValues(checkedValues), data(json.isObject() ? json : Json::array()),
      fieldId(json["fieldId"].string().value_or(QString()))
{
}

MultiSelectPopUp::~MultiSelectPopUp()
{
    delete table_.data();
}

void MultiSelectPopUp::search(const std::optional<QString> &text)
{
    searchItemString = text;
    searchResultContent.clear();
    searchActive = text.has_value();
    if (searchActive)
        searchResultContent = SingleSelectPopUp::matching(tableValue, *text);
    reload();
}

const MultiSingleSelectDataHolder &MultiSelectPopUp::item(int row) const { return shown().at(row); }

bool MultiSelectPopUp::isChecked(const MultiSingleSelectDataHolder &option) const
{
    if (!checkedValues)
        return false;
    return std::any_of(checkedValues->cbegin(), checkedValues->cend(),
                       [&](const MultiSingleSelectDataHolder &ticked) { return MultiSelect::sameOption(ticked, option); });
}

QWidget *MultiSelectPopUp::loadView()
{
    auto *table = OptionListTable::make(QStringLiteral("multiSelectPopUp"), preferredHeight);
    table->setAllowsMultipleSelection(true);
    table_ = table;
    return table;
}

void MultiSelectPopUp::viewDidLoad()
{
    setDefinesPresentationContext(true);
    table_->setDataSource(this);
    table_->setDelegate(this);
    QPointer<MultiSelectPopUp> self(this);
    searchView_ = OptionListTable::addSearch(table_, headerHeight, [self](const std::optional<QString> &text) {
        if (self)
            self->search(text);
    });
    reload();
}

void MultiSelectPopUp::reload()
{
    if (!table_)
        return;
    table_->reloadData();
    // The table's own selection follows the ticks, so the next tap on a ticked row unticks it.
    const Options &list = shown();
    for (int row = 0; row < list.size(); ++row) {
        if (isChecked(list.at(row)))
            table_->selectRow(platform::IndexPath{0, row}, true, platform::TableView::ScrollPosition::None);
    }
}

bool MultiSelectPopUp::choosable(int row) const
{
    return row >= 0 && row < shown().size() && shown().at(row).value.has_value();
}

void MultiSelectPopUp::drawMark(QLabel *mark, bool checked)
{
    const QString glyph = ChoiceGlyphs::name(checked ? ChoiceGlyphs::Role::Checked : ChoiceGlyphs::Role::Unchecked);
    mark->setPixmap(platform::IconGlyphs::pixmap(glyph, QSize(markSide, markSide),
                                                 platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
    mark->setProperty("checked", checked);
    mark->setAccessibleName(glyph);
}

QLabel *MultiSelectPopUp::markOfRow(int row) const
{
    auto *cell = table_ ? qobject_cast<TableViewCells *>(table_->cellForRow({0, row})) : nullptr;
    return cell ? qobject_cast<QLabel *>(cell->accessoryView()) : nullptr;
}

void MultiSelectPopUp::showMark(int row, bool checked)
{
    if (QLabel *mark = markOfRow(row))
        drawMark(mark, checked);
}

int MultiSelectPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(shown().size());
}

QWidget *MultiSelectPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    const MultiSingleSelectDataHolder &option = item(indexPath.row);
    cell->textLabel()->setText(option.label.value_or(QString()));
    auto *mark = qobject_cast<QLabel *>(cell->accessoryView());
    if (!mark) {
        mark = new QLabel;
        mark->setObjectName(QStringLiteral("checkMark"));
        mark->setFixedSize(markSide, markSide);
        mark->setAttribute(Qt::WA_TranslucentBackground);
        mark->setFrameShape(QFrame::NoFrame);
        cell->setAccessoryView(mark);
    }
    drawMark(mark, isChecked(option));
    return cell;
}

std::optional<platform::IndexPath> MultiSelectPopUp::willSelectRow(platform::TableView *table,
                                                                   const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    // An option without a value cannot be ticked: the tap leaves everything as it is.
    if (!choosable(indexPath.row))
        return std::nullopt;
    return indexPath;
}

std::optional<platform::IndexPath> MultiSelectPopUp::willDeselectRow(platform::TableView *table,
                                                                     const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (!choosable(indexPath.row))
        return std::nullopt;
    return indexPath;
}

void MultiSelectPopUp::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (!choosable(indexPath.row))
        return;
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    if (!checkedValues)
        checkedValues = Options();
    if (!isChecked(option))
        checkedValues->append(option);
    showMark(indexPath.row, true);
    if (selection)
        selection(checkedValues);
}

void MultiSelectPopUp::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (!choosable(indexPath.row))
        return;
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    if (!checkedValues)
        checkedValues = Options();
    // A value chosen twice goes with one untick.
    checkedValues->removeIf(
        [&](const MultiSingleSelectDataHolder &ticked) { return MultiSelect::sameOption(ticked, option); });
    showMark(indexPath.row, false);
    if (selection)
        selection(checkedValues);
}
