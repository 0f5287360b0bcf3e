#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"

#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectWidget.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

using platform::Json;

namespace {

QStringList nFeedMultiColumnsIds(const Json &list)
{
    QStringList ids;
    for (const Json &id : list.elements())
        if (const std::optional<QString> text = id.string())
            ids.append(*text);
    return ids;
}

int columnCount(const Json &count)
{
    const std::optional<double> n = count.number();
    if (!n || std::floor(*n) != *n || *n < 0 || *n > NFeedMultiColumnsSingleSelectView::maxColumns)
        return 0;
    return int(*n);
}

} // namespace

NFeedMultiColumnsSingleSelectView::NFeedMultiColumnsSingleSelectView(const FieldViewMakers::Request &request)
    : NFeedFieldRecord(request)
{
    const Json &field = request.field;
    fieldDescription = field["description"].string();
    if (!fieldDescription)
        fieldDescription = field["descriptionHtml"].string();
    multiple_ = nFeedData["isMultiple"].boolean() != false;
    nbColumns_ = columnCount(nFeedData["widgetConfiguration"]["nbColumns"]);
    // A column is a bare picker: the title, mark and description are the field's.
    columnField_ = Json::object()
                       .set("fieldId", Json(id()))
                       .set("label", Json(QString()))
                       .set("projectId", Json(projectId.value_or(QString())))
                       .set("requestTypeId", Json(requestTypeId.value_or(QString())))
                       .set("portalId", field["portalId"]);
    requiredField(requiredByField_);
    if (request.kept && request.kept->isArray()) {
        const QList<Json> elements = request.kept->elements();
        QList<QStringList> kept;
        if (std::any_of(elements.begin(), elements.end(), [](const Json &element) { return element.isArray(); })) {
            // A choice stopped short: each column's own ids.
            for (const Json &column : elements)
                kept.append(nFeedMultiColumnsIds(column));
        } else if (const QStringList ids = nFeedMultiColumnsIds(*request.kept); !ids.isEmpty()) {
            // The ids of the last column's choice: every column chooses the entries holding them.
            for (int i = 0; i < nbColumns_; ++i)
                kept.append(ids);
        }
        kept_ = kept;
    }
    nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
}

NFeedMultiColumnsSingleSelectView::~NFeedMultiColumnsSingleSelectView() = default;

NFeedFieldRecord::Request NFeedMultiColumnsSingleSelectView::requestOptions(const std::optional<Json> &values)
{
    lastValues_ = values;
    return {nFeedApi.nFeedOptionApi(this, NFeedOptionQuery::build(NFeedOptionQuery::Caller::Field, queryInput(values))),
            &NFeedMultiColumnsSingleSelectView::readColumns};
}

NFeedOptionPage NFeedMultiColumnsSingleSelectView::readColumns(const Json &reply)
{
    NFeedOptionPage page;
    const Json options = reply["options"];
    page.listedAny = options.isArray() && options.size() > 0;
    for (const Json &option : options.elements()) {
        const Json values = option["values"];
        const std::optional<QString> id = option["id"].string();
        if (!id || !values.isArray() || values.size() == 0)
            continue;
        QStringList texts;
        // A null text marks a column the option says nothing for; a given text is never null.
        for (const Json &value : values.elements()) {
            const std::optional<QString> text = value.string();
            texts.append(text ? (text->isNull() ? QStringLiteral("") : *text) : QString());
        }
        NFeedSelectDataHolder record;
        record.id = id;
        record.label = texts;
        page.options.append(record);
    }
    return page;
}

void NFeedMultiColumnsSingleSelectView::applyOptions(const NFeedOptionPage &page)
{
    options_ = page.options;
    loadFailed_ = false;
    ++resetting_;
    columns_.clear();
    offered_.clear();
    selectedValues_.clear();
    ids_.clear();
    for (int i = 0; i < nbColumns_; ++i)
        columns_.append(makeColumn(i));
    // The choice the field held before the form was rebuilt is chosen again, column by
    // column, as far as the new options still offer it.
    if (const std::optional<QList<QStringList>> kept = std::exchange(kept_, std::nullopt); kept && !kept->isEmpty())
        chooseAgain(*kept);
    --resetting_;
    emit columnsRebuilt();
    emit presentationChanged();
    // The choices went with the old columns: the form must not keep sending their ids.
    report(false);
}

void NFeedMultiColumnsSingleSelectView::chooseAgain(const QList<QStringList> &kept)
{
    for (int column = 0; column < columns_.size() && column < kept.size(); ++column) {
        const QStringList &ids = kept.at(column);
        if (ids.isEmpty())
            continue;
        const QList<MultiSingleSelectDataHolder> rows = offer(column);
        const QList<NFeedColumnEntries::Entry> entries = offered_.value(column);
        QList<MultiSingleSelectDataHolder> picked;
        for (int k = 0; k < entries.size(); ++k)
            if (std::any_of(entries.at(k).ids.begin(), entries.at(k).ids.end(),
                            [&ids](const QString &id) { return ids.contains(id); }))
                picked.append(rows.at(k));
        if (picked.isEmpty())
            return;
        if (auto *single = qobject_cast<SingleSelect *>(columns_.at(column).get()))
            single->optionChosen(picked.first());
        else if (auto *several = qobject_cast<MultiSelect *>(columns_.at(column).get()))
            several->applyPickedList(picked);
    }
}

void NFeedMultiColumnsSingleSelectView::applyFailure()
{
    options_.clear();
    loadFailed_ = true;
    ++resetting_;
    columns_.clear();
    offered_.clear();
    selectedValues_.clear();
    ids_.clear();
    --resetting_;
    emit columnsRebuilt();
    emit presentationChanged();
    report(false);
}

void NFeedMultiColumnsSingleSelectView::loadAgain()
{
    if (isLoading())
        return;
    nFeedOptionApiWithNFeedStringFieldsValues(lastValues_, [](bool) {});
}

std::shared_ptr<ChoiceField> NFeedMultiColumnsSingleSelectView::makeColumn(int index)
{
    std::shared_ptr<ChoiceField> column;
    if (multiple_)
        column = std::make_shared<MultiSelect>(columnField_, std::nullopt, std::nullopt, nullptr, false);
    else
        column = std::make_shared<SingleSelect>(columnField_, false, std::nullopt, std::nullopt, nullptr, false);
    QPointer<NFeedMultiColumnsSingleSelectView> self(this);
    column->action = [self, index](bool) {
        if (self)
            self->openColumn(index);
    };
    column->installSelection([self, index](const Json &) {
        if (self)
            self->columnChosen(index);
    });
    connect(column.get(), &FieldRecord::layoutChanged, this, &FieldRecord::layoutChanged);
    return column;
}

void NFeedMultiColumnsSingleSelectView::openColumn(int column)
{
    if (isLoading() || column < 0 || column >= columns_.size())
        return;
    offer(column);
    columns_.at(column)->presentOptionsPopUp();
}

QList<MultiSingleSelectDataHolder> NFeedMultiColumnsSingleSelectView::offer(int column)
{
    ids_.clear();
    for (int earlier = 0; earlier < column; ++earlier) {
        if (!selectedValues_.contains(earlier))
            continue;
        ids_.clear();
        for (const NFeedColumnEntries::Entry &entry : selectedValues_.value(earlier))
            ids_.append(entry.ids);
    }
    const QList<NFeedColumnEntries::Entry> entries = NFeedColumnEntries::build(options_, ids_, column);
    offered_.insert(column, entries);
    QList<MultiSingleSelectDataHolder> rows;
    for (int k = 0; k < entries.size(); ++k) {
        MultiSingleSelectDataHolder row;
        row.value = QString::number(k);
        row.label = entries.at(k).label;
        row.selected = false;
        rows.append(row);
    }
    columns_.at(column)->arrayValues = rows;
    return rows;
}

void NFeedMultiColumnsSingleSelectView::columnChosen(int column)
{
    if (column < 0 || column >= columns_.size())
        return;
    QList<MultiSingleSelectDataHolder> chosen;
    if (auto *single = qobject_cast<SingleSelect *>(columns_.at(column).get())) {
        if (single->singleSelectDataHolder)
            chosen.append(*single->singleSelectDataHolder);
    } else if (auto *multi = qobject_cast<MultiSelect *>(columns_.at(column).get())) {
        chosen = multi->multiSelectDataHolder;
    }
    const QList<NFeedColumnEntries::Entry> offered = offered_.value(column);
    QList<NFeedColumnEntries::Entry> entries;
    for (const MultiSingleSelectDataHolder &row : std::as_const(chosen)) {
        bool ok = false;
        const int k = row.value.value_or(QString()).toInt(&ok);
        if (ok && k >= 0 && k < offered.size())
            entries.append(offered.at(k));
    }
    if (entries.isEmpty())
        selectedValues_.remove(column);
    else
        selectedValues_.insert(column, entries);
    if (columns_.size() == nbColumns_)
        resetColumnsFrom(column + 1);
    if (resetting_ == 0)
        report(false);
}

void NFeedMultiColumnsSingleSelectView::resetColumnsFrom(int first)
{
    ++resetting_;
    for (int j = first; j < columns_.size(); ++j) {
        // A column already empty stays as it is: it has nothing to take back.
        // A column's reset tells this field nothing: its choice goes here too.
        if (columns_.at(j)->hasChoice())
            columns_.at(j)->resetView();
        selectedValues_.remove(j);
        // Its entries were left by the choices above it as they were: none of them may be
        // chosen now, whichever way its list is opened.
        columns_.at(j)->arrayValues.clear();
        offered_.remove(j);
    }
    --resetting_;
}

void NFeedMultiColumnsSingleSelectView::report(bool always)
{
    QStringList value;
    if (nbColumns_ > 0 && selectedValues_.size() == nbColumns_) {
        const QList<NFeedColumnEntries::Entry> last = selectedValues_.value(nbColumns_ - 1);
        if (!multiple_) {
            value = last.first().ids;
        } else {
            for (const NFeedColumnEntries::Entry &entry : last)
                value.append(entry.ids.first());
        }
    }
    // An unchanged value is not reported again: each report reloads the fields that follow
    // this one, and would drop what was chosen in them.
    if (!always && value == reported_)
        return;
    reported_ = value;
    Json ids = Json::array();
    for (const QString &id : std::as_const(value))
        ids.append(Json(id));
    setValue(ids);
}

std::optional<Json> NFeedMultiColumnsSingleSelectView::unsentChoice() const
{
    if (kept_ || (nbColumns_ > 0 && selectedValues_.size() == nbColumns_))
        return std::nullopt;
    if (selectedValues_.isEmpty())
        return Json();
    Json columns = Json::array();
    for (int column = 0; column <= selectedValues_.lastKey(); ++column) {
        QStringList ids;
        for (const NFeedColumnEntries::Entry &entry : selectedValues_.value(column))
            ids.append(entry.ids);
        columns.append(Json::fromStringList(ids));
    }
    return columns;
}

void NFeedMultiColumnsSingleSelectView::forgetKeptNFeedValue() { kept_.reset(); }

void NFeedMultiColumnsSingleSelectView::resetNFeedValues()
{
    resetColumnsFrom(0);
    selectedValues_.clear();
    ids_.clear();
    report(false);
}

void NFeedMultiColumnsSingleSelectView::resetView()
{
    const QuietReports quiet(*this);
    resetColumnsFrom(0);
    selectedValues_.clear();
    ids_.clear();
    report(true);
}

void NFeedMultiColumnsSingleSelectView::requiredField(bool required)
{
    setRequired(required);
    requiredMark_ = required;
    emit presentationChanged();
}

std::optional<QString> NFeedMultiColumnsSingleSelectView::descriptionHtml() const
{
    if (!fieldDescription)
        return std::nullopt;
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString plain = *fieldDescription;
    plain.remove(tag);
    // Shown as it reads: what is left is text, not markup.
    return plain.toHtmlEscaped();
}

QWidget *NFeedMultiColumnsSingleSelectView::makeWidget() { return new NFeedMultiColumnsSingleSelectWidget(this); }
