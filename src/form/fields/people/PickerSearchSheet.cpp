#include "form/fields/people/PickerSearchSheet.h"

#include "platform/core/LoadTickets.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "site/Bundle.h"
#include "site/HttpErrorHandler.h"
#include "session/CommonErrors.h"
#include "ui/ImageViewExtension.h"
#include "ui/SearchFailureLine.h"

#include <QLabel>
#include <QPointer>

using platform::Json;

namespace {

constexpr int kPickerSearchSheetSearchHeight = 40;

QSize avatarSize() { return {PickerSearchSheet::avatarSide, PickerSearchSheet::avatarSide}; }

} // namespace

PickerSearchSheet::PickerSearchSheet(const QString &name, Choice choice, const Json &fieldData, QObject *parent)
    : OptionListSheet(Look{name, choice, Search::AfterPause, kPickerSearchSheetSearchHeight, true}, parent), search_(fieldData),
      errorsInCommon_(new CommonErrors(this))
{
}

PickerSearchSheet::~PickerSearchSheet() { sent_.cancel(); }

void PickerSearchSheet::viewDidLoad()
{
    OptionListSheet::viewDidLoad();
    platform::TableView *table = tableView();
    failureLine_ = new SearchFailureLine;
    failureLine_->line()->setObjectName(QStringLiteral("searchFailure"));
    table->setTableFooterView(failureLine_);
    failureLine_->clear();
    activityIndicatorView_ = new platform::ActivityIndicator(table);
    activityIndicatorView_->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    loadResults();
}

void PickerSearchSheet::searched(const std::optional<QString> &text)
{
    searchItemString_ = text;
    loadResults();
}

bool PickerSearchSheet::isSearching() const { return activityIndicatorView_ && activityIndicatorView_->isAnimating(); }

QString PickerSearchSheet::failureText() const
{
    return failureLine_ && !failureLine_->isHidden() ? failureLine_->line()->text() : QString();
}

void PickerSearchSheet::loadResults()
{
    if (!activityIndicatorView_)
        return;
    // The search still running answers a text the user has left: its rows would stand for
    // matches of the new one.
    const quint64 search = platform::LoadTickets::of(this).take(QStringLiteral("search")).number();
    pending_ = 0;
    sent_.cancel();
    sent_ = SentRequest();
    const std::optional<RestPromise> answer = search_.run(this, searchItemString_, sent_);
    if (!answer) {
        endSearch();
        return;
    }
    pending_ = search;
    activityIndicatorView_->startAnimating();
    answer->done(this, [this, search](const Json &value) { showAnswer(search, value); })
        .catchError(this, [this, search](const HttpErrorHandler &error) { showFailure(search, error); });
}

void PickerSearchSheet::showAnswer(quint64 search, const Json &answer)
{
    if (search != pending_)
        return;
    showResults(answer);
    endSearch();
}

void PickerSearchSheet::showResults(const Json &answer)
{
    userPickerArrayValues_ = UserPickerSearch::rowsOf(search_.kind(), answer);
    rowsArrived();
    if (failureLine_)
        failureLine_->clear();
    reload();
}

void PickerSearchSheet::showFailure(quint64 search, const HttpErrorHandler &error)
{
    if (search != pending_)
        return;
    // The rows of the text before are no answer to this one.
    userPickerArrayValues_.clear();
    reload();
    endSearch();
    // An ended session signs in again and searches anew; anything else, or a sign-in that
    // did not come back, says what happened and offers the same search again.
    errorsInCommon_->handleErrorInList(
        this, error, activityIndicatorView_, failureLine_, [this] { loadResults(); }, [this] { reload(); });
}

void PickerSearchSheet::endSearch()
{
    const bool shown = pending_ != 0;
    pending_ = 0;
    activityIndicatorView_->stopAnimating();
    if (shown)
        emit resultsShown();
}

int PickerSearchSheet::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(userPickerArrayValues_.size());
}

bool PickerSearchSheet::choosable(const platform::IndexPath &indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < userPickerArrayValues_.size()
           && userPickerArrayValues_.at(indexPath.row).Id.has_value();
}

void PickerSearchSheet::showRecord(platform::TableViewCell *cell, const UserPickerDataHolder &row) const
{
    cell->textLabel()->setText(row.displayName.value_or(QString()));
    cell->setAccessibleName(row.displayName.value_or(QString()));
    QLabel *avatar = cell->imageView();
    avatar->setFixedSize(avatarSize());
    // Round on the row's own ground, as people are shown.
    ImageViewExtension::setRound(avatar, true);
    avatar->setPixmap(platform::Images::findPixmap(QStringLiteral("default_user"), avatarSize()));
    if (row.avatar)
        ImageViewExtension::loadImage(avatar, UserPickerSearch::avatarAddress(*row.avatar),
                                      QStringLiteral("default_user"), avatarSize(), false);
    else
        ImageViewExtension::forgetAddress(avatar);
}
