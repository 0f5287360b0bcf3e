#include "form/fields/choice/LabelPickerPopUp.h"

#include "platform/core/LoadTickets.h"
#include "form/fields/choice/CheckMarkRows.h"
#include "form/fields/choice/LabelPicker.h"
#include "form/fields/choice/LabelSuggestRestApi.h"
#include "platform/core/Json.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "session/CommonErrors.h"
#include "ui/SearchFailureLine.h"
#include "ui/SearchView.h"
#include "ui/TableViewCells.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

using platform::Json;

LabelPickerPopUp::LabelPickerPopUp(const QString &fieldId, const Labels &selected, const QString &portalWebId,
                                   const QString &requestTypeId, Selection addTextValue, Selection selection,
                                   QObject *parent)
    : OptionListSheet(Look{QStringLiteral("labelPickerPopUp"), Choice::Multiple, Search::AfterPause, headerHeight,
                           true, true},
                      parent),
      addTextValue(std::move(addTextValue)), selection(std::move(selection)), checkedValues(selected),
      fieldId(fieldId), portalWebId(portalWebId), requestTypeId(requestTypeId), errorsInCommon_(new CommonErrors(this))
{
}

// A question still in flight has nobody to answer once the list has gone.
LabelPickerPopUp::~LabelPickerPopUp() { inFlight_.cancel(); }

void LabelPickerPopUp::viewDidLoad()
{
    OptionListSheet::viewDidLoad();
    activityIndicatorView_ = new platform::ActivityIndicator(tableView());
    activityIndicatorView_->setObjectName(QStringLiteral("activityIndicator"));
    failureLine_ = new SearchFailureLine;
    failureLine_->line()->setObjectName(QStringLiteral("failureLine"));
    platform::Style::setRole(failureLine_->line(), platform::Style::Role::Caption);
    tableView()->setTableFooterView(failureLine_);
    failureLine_->clear();
    connect(searchView()->buttonAdd(), &QPushButton::clicked, this, &LabelPickerPopUp::buttonAddAction);
    loadSuggestions();
}

void LabelPickerPopUp::searched(const std::optional<QString> &text)
{
    searchItemString = text;
    loadSuggestions();
}

QLabel *LabelPickerPopUp::failureLine() const { return failureLine_ ? failureLine_->line() : nullptr; }

bool LabelPickerPopUp::isLoading() const { return activityIndicatorView_ && activityIndicatorView_->isAnimating(); }

void LabelPickerPopUp::loadSuggestions()
{
    if (SearchView *header = searchView())
        header->buttonAdd()->setEnabled(searchItemString.has_value());
    // Only the newest text's suggestions fill the rows: the question before is dropped, and
    // its cancellation says nothing.
    inFlight_.cancel();
    inFlight_ = SentRequest();
    const platform::LoadTickets::Ticket question = platform::LoadTickets::of(this).take(QStringLiteral("suggestions"));
    if (activityIndicatorView_)
        activityIndicatorView_->startAnimating();
    const RestPromise answer = LabelSuggestRestApi().suggest(this, portalWebId, requestTypeId,
                                                             searchItemString.value_or(QString()), fieldId, inFlight_);
    answer
        .done(this,
              [this, question](const Json &reply) {
                  if (!question.isCurrent())
                      return;
                  settle();
                  showSuggestions(reply);
              })
        .catchError(this, [this, question](const HttpErrorHandler &failure) {
            if (!question.isCurrent())
                return;
            settle();
            showFailure(failure);
        });
}

void LabelPickerPopUp::settle()
{
    if (activityIndicatorView_)
        activityIndicatorView_->stopAnimating();
}

void LabelPickerPopUp::showFailure(const HttpErrorHandler &failure)
{
    // Rows of an older text would pass for this one's; the list measures the line anew.
    labelPickerArrayValues.clear();
    reload();
    // An ended session signs in again and asks anew; anything else, or a sign-in that did not
    // come back, says what happened and offers the same question again.
    errorsInCommon_->handleErrorInList(
        this, failure, activityIndicatorView_, failureLine_, [this] { loadSuggestions(); }, [this] { reload(); });
}

void LabelPickerPopUp::showSuggestions(const Json &reply)
{
    if (failureLine_)
        failureLine_->clear();
    labelPickerArrayValues.clear();
    bool renamed = false;
    static const QRegularExpression markup(QStringLiteral("<[^>]+>"));
    for (const Json &suggestion : reply["suggestions"].elements()) {
        LabelPickerDataHolder row;
        row.label = suggestion["label"].string().value_or(QString());
        row.html = suggestion["html"].string().value_or(QString()).remove(markup);
        row.selected = false;
        // A suggestion with no readable text could only be sent empty: it is not offered.
        if (LabelPicker::chipText(row).isEmpty())
            continue;
        labelPickerArrayValues.append(row);
        // A checked label known only by its text takes the label the site gives that text.
        const auto first = std::find_if(checkedValues.cbegin(), checkedValues.cend(),
                                        [&](const LabelPickerDataHolder &c) { return c.html == row.html; });
        if (first != checkedValues.cend() && first->label.value_or(QString()).isEmpty() && !row.label->isEmpty()) {
            checkedValues.removeIf([&](const LabelPickerDataHolder &c) { return c.html == row.html; });
            checkedValues.append(row);
            renamed = true;
        }
    }
    reload();
    // "select" hands over the list reported last: it must be the renamed one.
    if (renamed && selection)
        selection(checkedValues);
}

bool LabelPickerPopUp::isChecked(const LabelPickerDataHolder &row) const
{
    return std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                       [&](const LabelPickerDataHolder &checked) { return LabelPicker::sameLabel(checked, row); });
}

void LabelPickerPopUp::buttonAddAction()
{
    const std::optional<LabelPickerDataHolder> typed = LabelPicker::typedLabel(searchView()->searchBar()->text());
    if (!typed)
        return;
    if (!isChecked(*typed))
        checkedValues.append(*typed);
    if (addTextValue)
        addTextValue(checkedValues);
}

int LabelPickerPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(labelPickerArrayValues.size());
}

QLabel *LabelPickerPopUp::markOfRow(int row) const { return CheckMarkRows::markOfRow(tableView(), row); }

QWidget *LabelPickerPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    const LabelPickerDataHolder &row = labelPickerArrayValues.at(indexPath.row);
    return CheckMarkRows::cell(table, LabelPicker::chipText(row), isChecked(row));
}

bool LabelPickerPopUp::choosable(const platform::IndexPath &indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < labelPickerArrayValues.size()
           && !LabelPicker::chipText(labelPickerArrayValues.at(indexPath.row)).isEmpty();
}

bool LabelPickerPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    return choosable(indexPath) && isChecked(labelPickerArrayValues.at(indexPath.row));
}

void LabelPickerPopUp::choose(const platform::IndexPath &indexPath)
{
    const LabelPickerDataHolder row = labelPickerArrayValues.at(indexPath.row);
    if (!isChecked(row))
        checkedValues.append(row);
    CheckMarkRows::showChecked(tableView(), indexPath.row, true);
    if (selection)
        selection(checkedValues);
}

void LabelPickerPopUp::unchoose(const platform::IndexPath &indexPath)
{
    const LabelPickerDataHolder row = labelPickerArrayValues.at(indexPath.row);
    checkedValues.removeIf([&](const LabelPickerDataHolder &checked) { return LabelPicker::sameLabel(checked, row); });
    CheckMarkRows::showChecked(tableView(), indexPath.row, false);
    if (selection)
        selection(checkedValues);
}
