#pragma once

#include "details/DetailApi.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/UserPickerDataHolder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CommonErrors;
class HttpErrorHandler;
class SearchFailureLine;
class SearchView;

namespace platform {
class ActivityIndicator;
class AlertController;
class TableView;
} // namespace platform

// The people and organisations a request can be shared with, found on the site as the
// customer types (half a second after the last key) and ticked in a list. Only the newest
// search fills the list; ticks are kept by id across searches, and every tick or untick
// reports the ticked entries in the order they were ticked.
class SharedWithActionSheet : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Selection = std::function<void(const QList<UserPickerDataHolder> &checked)>;
    static constexpr int preferredHeight = 500;

    SharedWithActionSheet(const QString &projectId, Selection selection, QObject *parent = nullptr);

    // Puts a picker in alert and adds its "submit" action, off until the first tick; submit
    // hands the ticked entries (possibly none, once all ticks are taken back) to submit.
    static SharedWithActionSheet *setSharedWithActionSheet(platform::AlertController *alert, const QString &projectId,
                                                          Selection submit);

    const QList<UserPickerDataHolder> &checkedValues() const { return checkedValues_; }
    const QList<UserPickerDataHolder> &rows() const { return userPickerArrayValues_; }
    SearchView *searchView() const { return searchView_; }
    platform::TableView *tableView() const { return tableView_; }
    bool isSearching() const { return pendingSearch_ != 0; }

    // The search for query (spaces and all; the client encodes it), once the view is loaded.
    void loadParticipants(const QString &query);
    // One row of an answer element; none for an element without a text or integer id.
    static std::optional<UserPickerDataHolder> rowOf(const platform::Json &element);
    // The avatar's address in the size the list shows.
    static QString avatarAddress(const QString &avatar);

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

signals:
    // The newest search's answer is in the list.
    void participantsShown();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    bool isChecked(const QString &id) const;
    void showAnswer(quint64 search, const platform::Json &answer);
    void showFailure(quint64 search, const HttpErrorHandler &error);
    void endSearch(quint64 search);

    QString projectId_;
    Selection selection_;
    DetailApi api_;
    QList<UserPickerDataHolder> checkedValues_;
    QList<UserPickerDataHolder> userPickerArrayValues_;
    platform::TableView *tableView_ = nullptr;
    SearchView *searchView_ = nullptr;
    platform::ActivityIndicator *activityIndicatorView_ = nullptr;
    SearchFailureLine *failureLine_ = nullptr;
    CommonErrors *errorsInCommon_ = nullptr;
    // The text the newest search went out with, asked again after a failure.
    QString query_;
    quint64 pendingSearch_ = 0;
};
