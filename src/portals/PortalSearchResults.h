#pragma once

#include "platform/core/Json.h"
#include "platform/core/LoadTickets.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "portals/KbRestApi.h"
#include "site/Common.h"
#include "site/HttpErrorHandler.h"
#include "site/KnowledgeBaseObject.h"
#include "site/RequestListDataHolder.h"
#include "site/UserInfo.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CommonErrors;
class QLineEdit;
class QPushButton;
class ReadMoreTextView;
class SearchFailureLine;

namespace platform {
class ActivityIndicator;
class NavigationController;
class TableView;
} // namespace platform

// The help centre's search: as the customer types, it waits for a pause and then searches
// the whole site at once for request types ("sendRequestAbout", the first section) and for
// knowledge-base articles ("articles", the second), each under its heading even when it
// found nothing. Further pages of articles load as the last one comes into view. A tapped
// request type opens its create form on the opener's navigation stack; a tapped article
// opens in the in-app browser with the session's cookies when it lives on the site, and in
// the desktop's browser otherwise.
//
// Every search carries a ticket: answers of an older search, and next pages
// asked for by it, are dropped once a newer search (or a cancel) has started, so the lists
// always show the last search the customer asked for.
class PortalSearchResults : public platform::ViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int debounceMs = 800;
    static constexpr int headerHeight = 54;

    explicit PortalSearchResults(QObject *parent = nullptr);
    ~PortalSearchResults() override;

    platform::TableView *tableView = nullptr;
    QLineEdit *searchBar = nullptr;
    QPushButton *cancelButton = nullptr;
    QList<KnowledgeBaseObject> kbArrayDataHolder;
    QList<RequestListDataHolder> requestListArrayDataHolder;
    KbRestApi kbArticlesApi;
    QString searchText;
    std::shared_ptr<UserInfo> entityInfo;
    // Server sites: the page asked for next. Cloud sites: the offset of the next article.
    int pageNumber = 1;
    int totalKB = 0;
    bool isLastKBPage = false;
    platform::ActivityIndicator *spinner = nullptr;
    // Whose navigation stack receives the create form; the screen's own stack without one.
    QPointer<platform::ViewController> parentUIViewController;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    // Why the newest search found nothing to show, with a button that asks again; hidden
    // while both of its answers came.
    SearchFailureLine *failureLine = nullptr;
    QPointer<platform::NavigationController> navigationControllerview;
    Common common;

    // What the search bar reports: every change restarts the wait.
    void searchBarTextDidChange(const QString &text);
    // Ends the search: the wait, the answers still out and the rows are dropped.
    void searchBarCancelButtonClicked();
    // The wait is over.
    void output();
    void getSearchResults();
    void loadMoreArticles();
    // Whether the display of the last article row asks for another page now.
    bool nextPageIsDue() const;
    void openResult(const platform::IndexPath &indexPath);
    void openArticle(int row);
    void goBack();

    // Whether a search is waiting for the typing to pause, or a next page is on its way.
    bool hasPendingSearch() const { return timer_ != 0; }
    bool isLoadingMore() const { return loadingMore_; }

    // The rows of the site's answers; an entry that cannot be opened gives none.
    static std::optional<KnowledgeBaseObject> articleRow(const platform::Json &entry, bool cloud, const QString &site);
    static std::optional<RequestListDataHolder> requestTypeRow(const platform::Json &entry);
    // The site's highlight markers taken out.
    static QString withoutMarkers(QString text);
    // Whether an article's address opens inside the app: a web page on the signed-in site
    // (or on the cloud vendor's own hosts, where cloud sites keep their articles).
    static bool opensInApp(const QUrl &article, const QString &site);

    // Replaces the desktop behind its one door (platform::DesktopHandoff), so tests can
    // record what it was handed; an empty opener restores the desktop's.
    using DesktopOpener = std::function<bool(const QUrl &url)>;
    static void setDesktopOpener(DesktopOpener opener);

    // Table.
    int numberOfSections(platform::TableView *table) override;
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    QWidget *viewForHeader(platform::TableView *table, int section) override;
    int heightForHeader(platform::TableView *table, int section) override;
    void willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

signals:
    // A search's answers are on screen (or were dropped as stale).
    void searchFinished();
    // A next page's answer was handled.
    void pageFinished();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    bool isCloud() const;
    QString site() const;
    // Reads one article answer: the rows, and what it says about further pages.
    QList<KnowledgeBaseObject> readArticles(const platform::Json &answer, bool firstPage);
    void stopFooterSpinner();
    // A part of the search failed: an ended session signs in again and searches anew;
    // anything else, or a sign-in that did not come back, is said in the failure line.
    void showFailure(const platform::LoadTickets::Ticket &ticket, const HttpErrorHandler &error);
    void descriptionSizeChanged(bool opened, const platform::IndexPath &indexPath);

    quint64 timer_ = 0;
    bool loadingMore_ = false;
    CommonErrors *errorsInCommon_ = nullptr;
    // Whether the last article answer of this search brought any articles.
    bool lastPageHadArticles_ = false;
    QPointer<platform::TableView> table_;
};
