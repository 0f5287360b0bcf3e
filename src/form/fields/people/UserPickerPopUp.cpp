#include "form/fields/people/UserPickerPopUp.h"

#include "form/fields/choice/MultiSelectPopUp.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewLayer.h"
#include "site/Bundle.h"
#include "site/HttpErrorHandler.h"
#include "ui/ImageViewExtension.h"
#include "ui/PickerSelectionBox.h"
#include "ui/TableViewCells.h"

#include <QLabel>

#include <algorithm>

using platform::Json;

namespace {

constexpr int kCornerRadius = 4;

QSize avatarSize() { return {UserPickerPopUp::avatarSide, UserPickerPopUp::avatarSide}; }

} // namespace

UserPickerPopUp::UserPickerPopUp(const Json &fieldData, const Records &checkedValues, Selection selection,
                                 QObject *parent)
    : OptionListSheet(Look{QStringLiteral("userPickerPopUp"), Choice::Multiple, Search::AfterPause, 40, true}, parent),
      selection(std::move(selection)), checkedValues(checkedValues), search_(fieldData)
{
}

UserPickerPopUp::~UserPickerPopUp() { sent_.cancel(); }

UserPickerPopUp *UserPickerPopUp::setUserPickerPopUp(platform::AlertController *alert, const Json &fieldData,
                                                     const Records &checkedValues, Selection selection)
{
    auto box = PickerSelectionBox<UserPickerDataHolder>::install(alert, std::move(selection));
    auto *list = new UserPickerPopUp(fieldData, checkedValues,
                                     PickerSelectionBox<UserPickerDataHolder>::changedHandler(box));
    alert->setContentViewController(list);
    return list;
}

void UserPickerPopUp::viewDidLoad()
{
    OptionListSheet::viewDidLoad();
    platform::TableView *table = tableView();
    failureLine_ = new QLabel;
    failureLine_->setObjectName(QStringLiteral("searchFailure"));
    failureLine_->setWordWrap(true);
    failureLine_->setAlignment(Qt::AlignCenter);
    failureLine_->setContentsMargins(16, 16, 16, 16);
    failureLine_->hide();
    table->setTableFooterView(failureLine_);
    activityIndicatorView_ = new platform::ActivityIndicator(table);
    activityIndicatorView_->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    loadResults();
}

void UserPickerPopUp::searched(const std::optional<QString> &text)
{
    searchItemString_ = text;
    loadResults();
}

bool UserPickerPopUp::isSearching() const { return activityIndicatorView_ && activityIndicatorView_->isAnimating(); }

QString UserPickerPopUp::failureText() const
{
    return failureLine_ && !failureLine_->isHidden() ? failureLine_->text() : QString();
}

void UserPickerPopUp::loadResults()
{
    if (!activityIndicatorView_)
        return;
    // The search still running answers a text the user has left: its rows would stand for
    // matches of the new one.
    const quint64 search = ++searches_;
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

void UserPickerPopUp::showAnswer(quint64 search, const Json &answer)
{
    if (search != pending_)
        return;
    userPickerArrayValues_ = UserPickerSearch::rowsOf(search_.kind(), answer);
    failureLine_->hide();
    reload();
    endSearch();
}

void UserPickerPopUp::showFailure(quint64 search, const HttpErrorHandler &error)
{
    if (search != pending_)
        return;
    // The rows of the text before are no answer to this one.
    userPickerArrayValues_.clear();
    failureLine_->setText(
        Bundle::localized(error.statusCode ? QStringLiteral("internalServerError") : QStringLiteral("unableToConnect")));
    failureLine_->show();
    reload();
    endSearch();
}

void UserPickerPopUp::endSearch()
{
    const bool shown = pending_ != 0;
    pending_ = 0;
    activityIndicatorView_->stopAnimating();
    if (shown)
        emit resultsShown();
}

int UserPickerPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(userPickerArrayValues_.size());
}

bool UserPickerPopUp::isChecked(const UserPickerDataHolder &row) const
{
    return row.Id && std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                                 [&](const UserPickerDataHolder &checked) { return checked.Id == row.Id; });
}

QWidget *UserPickerPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    const UserPickerDataHolder &row = userPickerArrayValues_.at(indexPath.row);
    cell->textLabel()->setText(row.displayName.value_or(QString()));
    cell->setAccessibleName(row.displayName.value_or(QString()));
    QLabel *avatar = cell->imageView();
    avatar->setFixedSize(avatarSize());
    platform::ViewLayer::setCornerRadius(avatar, kCornerRadius);
    platform::ViewLayer::setMaskToBounds(avatar, true);
    avatar->setPixmap(platform::Images::findPixmap(QStringLiteral("default_user"), avatarSize()));
    if (row.avatar)
        ImageViewExtension::loadImage(avatar, UserPickerSearch::avatarAddress(*row.avatar),
                                      QStringLiteral("default_user"), avatarSize(), false);
    else
        ImageViewExtension::forgetAddress(avatar);
    MultiSelectPopUp::showCheckMark(cell, isChecked(row));
    return cell;
}

bool UserPickerPopUp::choosable(const platform::IndexPath &indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < userPickerArrayValues_.size()
           && userPickerArrayValues_.at(indexPath.row).Id.has_value();
}

bool UserPickerPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    return choosable(indexPath) && isChecked(userPickerArrayValues_.at(indexPath.row));
}

void UserPickerPopUp::showMark(int row, bool checked)
{
    if (auto *cell = qobject_cast<TableViewCells *>(tableView()->cellForRow({0, row})))
        MultiSelectPopUp::showCheckMark(cell, checked);
}

void UserPickerPopUp::choose(const platform::IndexPath &indexPath)
{
    const UserPickerDataHolder row = userPickerArrayValues_.at(indexPath.row);
    if (!isChecked(row))
        checkedValues.append(row);
    showMark(indexPath.row, true);
    if (selection)
        selection(checkedValues);
}

void UserPickerPopUp::unchoose(const platform::IndexPath &indexPath)
{
    const UserPickerDataHolder row = userPickerArrayValues_.at(indexPath.row);
    checkedValues.removeIf([&](const UserPickerDataHolder &checked) { return checked.Id == row.Id; });
    showMark(indexPath.row, false);
    if (selection)
        selection(checkedValues);
}
