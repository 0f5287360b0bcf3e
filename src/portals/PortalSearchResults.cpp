#include "portals/PortalSearchResults.h"

#include "platform/core/LoadTickets.h"
#include "platform/core/Origin.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "portals/KnowledgeBaseTableCell.h"
#include "portals/PortalsLog.h"
#include "portals/RequestListCell.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/GlobalVariables.h"
#include "session/CommonErrors.h"
#include "ui/ReadMoreTextView.h"
#include "ui/SearchFailureLine.h"
#include "ui/WebviewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using platform::Json;

namespace {

// The lane of the searches among the screen's tickets.
constexpr const char *kPortalSearchLane = "search";

QString portalSearchResultsLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

platform::Clock *searchClock()
{
    if (platform::Clock *c = platform::Services::current().clock)
        return c;
    static platform::SystemClock fallback;
    return &fallback;
}

std::optional<QString> portalSearchResultsStrictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// A text, or a whole number written in decimal; anything else is no id.
std::optional<QString> idText(const Json &value)
{
    if (value.isString())
        return value.string();
    if (value.isInteger())
        return QString::number(value.intValue());
    return std::nullopt;
}

std::optional<QString> portalSearchResultsNumberText(const Json &value)
{
    return value.isInteger() ? std::optional<QString>(QString::number(value.intValue())) : std::nullopt;
}

} // namespace

PortalSearchResults::PortalSearchResults(QObject *parent)
    : platform::ViewController(parent), errorsInCommon_(new CommonErrors(this))
{
    entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
}

PortalSearchResults::~PortalSearchResults()
{
    if (timer_)
        searchClock()->cancel(timer_);
    // The table goes first, while this screen can still answer it.
    delete table_.data();
}

void PortalSearchResults::setDesktopOpener(DesktopOpener opener) { platform::DesktopHandoff::setDesktop(std::move(opener)); }

QString PortalSearchResults::site() const { return entityInfo && entityInfo->url ? *entityInfo->url : QString(); }

bool PortalSearchResults::isCloud() const { return Common::isCloudSite(site()); }

// ---- View ------------------------------------------------------------------------------

QWidget *PortalSearchResults::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("portalSearchResults"));
    platform::Style::setRole(view, platform::Style::Role::Screen);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("searchHeader"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    searchBar = new QLineEdit(bar);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    searchBar->setPlaceholderText(portalSearchResultsLocalized("whatDoYouNeedHelpWith"));
    searchBar->setAccessibleName(portalSearchResultsLocalized("whatDoYouNeedHelpWith"));
    searchBar->setClearButtonEnabled(true);
    platform::Accessibility::nameClearButton(searchBar, portalSearchResultsLocalized("clearSearch"));
    searchBar->setMinimumHeight(36);
    platform::Style::setRole(searchBar, platform::Style::Role::Field);
    row->addWidget(searchBar, 1);
    cancelButton = new QPushButton(portalSearchResultsLocalized("cancel"), bar);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFlat(true);
    platform::Style::setRole(cancelButton, platform::Style::Role::Link);
    row->addWidget(cancelButton);
    column->addWidget(bar);
    failureLine = new SearchFailureLine(view);
    failureLine->line()->setObjectName(QStringLiteral("searchFailure"));
    column->addWidget(failureLine);

    tableView = new platform::TableView(view);
    table_ = tableView;
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAccessibleName(portalSearchResultsLocalized("search"));
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setEstimatedRowHeight(72);
    column->addWidget(tableView, 1);

    // Held by the view until the table first takes it as its footer, so a screen that never
    // pages does not leave it behind.
    auto *footer = new QWidget(view);
    footer->setObjectName(QStringLiteral("nextPageFooter"));
    footer->setFixedHeight(44);
    spinner = new platform::ActivityIndicator(footer);
    spinner->setObjectName(QStringLiteral("nextPageSpinner"));
    spinner->setColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    footer->hide();

    activityIndicatorView = new platform::ActivityIndicator(view);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    return view;
}

void PortalSearchResults::viewDidLoad()
{
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    connect(searchBar, &QLineEdit::textChanged, this, &PortalSearchResults::searchBarTextDidChange);
    connect(cancelButton, &QPushButton::clicked, this, &PortalSearchResults::searchBarCancelButtonClicked);
}

// ---- Search ----------------------------------------------------------------------------

void PortalSearchResults::searchBarTextDidChange(const QString &text)
{
    searchText = text;
    if (timer_)
        searchClock()->cancel(timer_);
    timer_ = searchClock()->singleShot(debounceMs, this, [this] {
        timer_ = 0;
        output();
    });
}

void PortalSearchResults::output()
{
    if (timer_) {
        searchClock()->cancel(timer_);
        timer_ = 0;
    }
    getSearchResults();
}

void PortalSearchResults::searchBarCancelButtonClicked()
{
    if (timer_) {
        searchClock()->cancel(timer_);
        timer_ = 0;
    }
    // Answers still out belong to the search the customer just dropped.
    platform::LoadTickets::of(this).take(QString::fromLatin1(kPortalSearchLane));
    kbArrayDataHolder.clear();
    requestListArrayDataHolder.clear();
    pageNumber = isCloud() ? 0 : 1;
    totalKB = 0;
    isLastKBPage = false;
    lastPageHadArticles_ = false;
    loadingMore_ = false;
    stopFooterSpinner();
    activityIndicatorView->stopAnimating();
    {
        const QSignalBlocker quiet(searchBar);
        searchBar->clear();
    }
    searchText.clear();
    searchBar->clearFocus();
    failureLine->clear();
    tableView->reloadData();
}

void PortalSearchResults::getSearchResults()
{
    const platform::LoadTickets::Ticket ticket = platform::LoadTickets::of(this).take(QString::fromLatin1(kPortalSearchLane));
    const bool cloud = isCloud();
    // A next page of the previous search is no longer wanted.
    loadingMore_ = false;
    stopFooterSpinner();
    activityIndicatorView->startAnimating();
    const QString text = searchText;
    const QString firstPage = cloud ? QStringLiteral("0") : QStringLiteral("1");
    qCInfo(lcPortals) << "help-centre search" << ticket.number() << "of" << text.size() << "characters";
    const RestPromise articles = kbArticlesApi.getKBArticles(this, firstPage, text);
    const RestPromise types = kbArticlesApi.getRequestTypes(this, text);
    RestPromise::allSettled({articles, types})
        .done(this, [this, ticket, cloud](const QList<platform::Settled<Json, HttpErrorHandler>> &all) {
            if (!ticket.isCurrent()) {
                qCInfo(lcPortals) << "help-centre search" << ticket.number() << "answered after a newer one; dropped";
                return;
            }
            std::optional<HttpErrorHandler> failure;
            Common::splitResolvedResults(all, [&](const Common::ResolvedPairs &pairs) {
                for (const Common::ResolvedPair &pair : pairs)
                    if (pair.error && !failure)
                        failure = pair.error;
                pageNumber = cloud ? 0 : 1;
                totalKB = 0;
                isLastKBPage = false;
                lastPageHadArticles_ = false;
                kbArrayDataHolder = readArticles(pairs[0].json, true);
                QList<RequestListDataHolder> rows;
                const Json list = pairs[1].json.isObject() ? pairs[1].json["requestTypes"] : Json();
                if (list.isArray())
                    for (const Json &entry : list.elements())
                        if (std::optional<RequestListDataHolder> row = requestTypeRow(entry))
                            rows.append(*row);
                requestListArrayDataHolder = rows;
            });
            activityIndicatorView->stopAnimating();
            failureLine->clear();
            tableView->reloadData();
            // Headings over nothing would read as "nothing found" for a search that failed.
            if (failure)
                showFailure(ticket, *failure);
            emit searchFinished();
        });
}

void PortalSearchResults::showFailure(const platform::LoadTickets::Ticket &ticket, const HttpErrorHandler &error)
{
    // A newer search owns the line and the list: a late end of this one says nothing there.
    errorsInCommon_->handleErrorInList(
        this, error, activityIndicatorView, failureLine, [this] { getSearchResults(); }, {},
        [ticket] { return ticket.isCurrent(); });
}

QList<KnowledgeBaseObject> PortalSearchResults::readArticles(const Json &answer, bool firstPage)
{
    Q_UNUSED(firstPage)
    QList<KnowledgeBaseObject> rows;
    lastPageHadArticles_ = false;
    if (!answer.isObject())
        return rows;
    const bool cloud = isCloud();
    const Json entries = answer[cloud ? "values" : "results"];
    if (!entries.isArray() || entries.size() == 0)
        return rows;
    lastPageHadArticles_ = true;
    if (cloud) {
        isLastKBPage = answer["isLastPage"].isBool() && answer["isLastPage"].boolValue();
        // The next page starts after every article handed out so far, listed or not.
        pageNumber += int(entries.size());
    } else {
        totalKB = answer["total"].isInteger() ? int(answer["total"].intValue()) : 0;
        ++pageNumber;
    }
    const QString address = site();
    for (const Json &entry : entries.elements())
        if (std::optional<KnowledgeBaseObject> row = articleRow(entry, cloud, address))
            rows.append(*row);
    return rows;
}

bool PortalSearchResults::nextPageIsDue() const
{
    if (loadingMore_ || !lastPageHadArticles_)
        return false;
    if (isCloud())
        return !isLastKBPage;
    return totalKB != 0 && totalKB > kbArrayDataHolder.size();
}

void PortalSearchResults::loadMoreArticles()
{
    if (loadingMore_)
        return;
    loadingMore_ = true;
    // A next page belongs to the search on screen.
    const platform::LoadTickets::Ticket ticket = platform::LoadTickets::of(this).newest(QString::fromLatin1(kPortalSearchLane));
    QWidget *footer = spinner->parentWidget();
    footer->setFixedWidth(tableView->viewport()->width());
    tableView->setTableFooterView(footer);
    spinner->startAnimating();
    kbArticlesApi.getKBArticles(this, QString::number(pageNumber), searchText)
        .done(this,
              [this, ticket](const Json &answer) {
                  if (!ticket.isCurrent())
                      return;
                  loadingMore_ = false;
                  const QList<KnowledgeBaseObject> rows = readArticles(answer, false);
                  stopFooterSpinner();
                  if (!rows.isEmpty()) {
                      const int first = int(kbArrayDataHolder.size());
                      kbArrayDataHolder.append(rows);
                      QList<platform::IndexPath> added;
                      for (int row = first; row < kbArrayDataHolder.size(); ++row)
                          added.append(platform::IndexPath{1, row});
                      tableView->insertRows(added);
                  }
                  emit pageFinished();
              })
        .catchError(this, [this, ticket](const HttpErrorHandler &) {
            if (!ticket.isCurrent())
                return;
            // The same page is asked for again when the last row comes into view again.
            loadingMore_ = false;
            stopFooterSpinner();
            emit pageFinished();
        });
}

void PortalSearchResults::stopFooterSpinner()
{
    if (!spinner)
        return;
    spinner->stopAnimating();
    if (tableView && tableView->tableFooterView() == spinner->parentWidget())
        tableView->setTableFooterView(nullptr);
}

// ---- Rows ------------------------------------------------------------------------------

QString PortalSearchResults::withoutMarkers(QString text)
{
    text.remove(QStringLiteral("@@@hl@@@"));
    text.remove(QStringLiteral("@@@endhl@@@"));
    return text;
}

std::optional<KnowledgeBaseObject> PortalSearchResults::articleRow(const Json &entry, bool cloud, const QString &site)
{
    if (!entry.isObject())
        return std::nullopt;
    KnowledgeBaseObject row;
    row.title = withoutMarkers(portalSearchResultsStrictText(entry["title"]).value_or(QString()));
    if (cloud) {
        row.id = idText(entry["source"]["pageId"]);
        row.url = portalSearchResultsStrictText(entry["content"]["iframeSrc"]);
        row.portalName = portalSearchResultsStrictText(entry["excerpt"]);
        if (!row.url)
            return std::nullopt;
        return row;
    }
    row.id = idText(entry["id"]);
    // Without an id there is no page to open.
    if (!row.id || row.id->isEmpty())
        return std::nullopt;
    row.url = site + QStringLiteral("/servicedesk/customer/kb/view/") + QString::fromUtf8(QUrl::toPercentEncoding(*row.id));
    row.portalName = portalSearchResultsStrictText(entry["portalName"]);
    const std::optional<QString> highlights = portalSearchResultsStrictText(entry["bodyTextHighlights"]);
    // The excerpt is the site's HTML; the markers only say where the words matched.
    row.description = GlobalVariables::htmlToAttributedString(
        highlights ? QStringLiteral("<span style=\"font-size: 14px;color:#9e9d9e;\">") + withoutMarkers(*highlights)
                         + QStringLiteral("</span>")
                   : QString());
    return row;
}

std::optional<RequestListDataHolder> PortalSearchResults::requestTypeRow(const Json &entry)
{
    if (!entry.isObject())
        return std::nullopt;
    RequestListDataHolder row;
    row.id = portalSearchResultsNumberText(entry["id"]);
    // The create form is found by the request type and its portal: without both it has nothing to load.
    row.portalId = portalSearchResultsNumberText(entry["cvId"]);
    if (!row.id || !row.portalId)
        return std::nullopt;
    if (const std::optional<QString> description = portalSearchResultsStrictText(entry["description"]))
        row.introHtml = GlobalVariables::htmlToAttributedString(*description);
    row.name = portalSearchResultsStrictText(entry["name"]);
    row.icon = portalSearchResultsNumberText(entry["icon"]);
    row.portalName = portalSearchResultsStrictText(entry["portalName"]);
    return row;
}

// ---- Table -----------------------------------------------------------------------------

int PortalSearchResults::numberOfSections(platform::TableView *table)
{
    Q_UNUSED(table)
    return 2;
}

int PortalSearchResults::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    return section == 0 ? int(requestListArrayDataHolder.size()) : int(kbArrayDataHolder.size());
}

QWidget *PortalSearchResults::viewForHeader(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    auto *header = new QLabel(portalSearchResultsLocalized(section == 0 ? "sendRequestAbout" : "articles"));
    header->setObjectName(section == 0 ? QStringLiteral("requestTypesHeading") : QStringLiteral("articlesHeading"));
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(16, 5, 16, 0);
    header->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 24));
    header->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(platform::NamedColors::color(QStringLiteral("HeaderTextColor")).name()));
    return header;
}

int PortalSearchResults::heightForHeader(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return headerHeight;
}

QWidget *PortalSearchResults::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    if (indexPath.section == 1) {
        auto *cell = qobject_cast<KnowledgeBaseTableCell *>(table->dequeueReusableCell(KnowledgeBaseTableCell::identifier()));
        if (!cell)
            cell = new KnowledgeBaseTableCell;
        const KnowledgeBaseObject &article = kbArrayDataHolder.at(indexPath.row);
        cell->configure(article);
        cell->kbDescriptionLabel->setVisible(article.description && !article.description->string().trimmed().isEmpty());
        cell->setAccessibleName(article.title.value_or(QString()));
        return cell;
    }
    auto *cell = qobject_cast<RequestListCell *>(table->dequeueReusableCell(RequestListCell::identifier()));
    if (!cell)
        cell = new RequestListCell;
    cell->showRequestType(requestListArrayDataHolder.at(indexPath.row));
    return cell;
}

void PortalSearchResults::willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (indexPath.section == 0) {
        if (auto *row = qobject_cast<RequestListCell *>(cell))
            row->followDescription(this,
                                   [this, indexPath](bool opened) { descriptionSizeChanged(opened, indexPath); });
        return;
    }
    // An article's excerpt is cut once its row has its width: the row follows it.
    if (auto *article = qobject_cast<KnowledgeBaseTableCell *>(cell))
        article->followDescription(this, [this] {
            QTimer::singleShot(0, tableView, &platform::TableView::updateRowHeights);
        });
    if (indexPath.row == kbArrayDataHolder.size() - 1 && nextPageIsDue())
        loadMoreArticles();
}

void PortalSearchResults::descriptionSizeChanged(bool opened, const platform::IndexPath &indexPath)
{
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= requestListArrayDataHolder.size())
        return;
    // The state is the user's once they have toggled it, either way.
    requestListArrayDataHolder[indexPath.row].collapsed = !opened;
    // Measured once the cell's layout holds the view's new height.
    QTimer::singleShot(0, tableView, &platform::TableView::updateRowHeights);
}

void PortalSearchResults::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    openResult(indexPath);
}

// ---- Opening ---------------------------------------------------------------------------

void PortalSearchResults::openResult(const platform::IndexPath &indexPath)
{
    if (indexPath.section != 0) {
        openArticle(indexPath.row);
        return;
    }
    if (indexPath.row < 0 || indexPath.row >= requestListArrayDataHolder.size())
        return;
    const RequestListDataHolder row = requestListArrayDataHolder.at(indexPath.row);
    platform::NavigationController *navigation =
        parentUIViewController ? parentUIViewController->navigationController() : navigationController();
    platform::Application *app = platform::Application::instance();
    if (!navigation || !app)
        return;
    platform::ViewController *create = app->screens().instantiate(QStringLiteral("createFields"));
    if (!create)
        return;
    // The search spans every portal: the request type's own portal is the one it names.
    create->setProperty("portalId", row.portalId.value_or(QString()));
    create->setProperty("serviceDeskId", row.portalId.value_or(QString()));
    create->setProperty("requestTypeId", row.id.value_or(QString()));
    create->setTitle(row.name.value_or(QString()).toUpper());
    navigation->pushViewController(create, true);
}

bool PortalSearchResults::opensInApp(const QUrl &article, const QString &site)
{
    const platform::Origin origin(article);
    const platform::Origin siteOrigin(site);
    if (!origin.isWeb())
        return false;
    if (origin == siteOrigin)
        return true;
    // Cloud sites keep their articles on the vendor's hosts beside the site itself, reached
    // over the site's own scheme: never the session over plain http from a secure site.
    if (!Common::isCloudSite(site) || origin.scheme() != siteOrigin.scheme())
        return false;
    const QString host = origin.host();
    const platform::AppSettings *settings = platform::Services::current().settings;
    QString suffix = settings ? settings->cloudDomainSuffix().toLower() : QString();
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    return !suffix.isEmpty() && (host == suffix || host.endsWith(u'.' + suffix));
}

void PortalSearchResults::openArticle(int row)
{
    if (row < 0 || row >= kbArrayDataHolder.size())
        return;
    const QUrl address(kbArrayDataHolder.at(row).url.value_or(QString()), QUrl::StrictMode);
    if (!opensInApp(address, site())) {
        // A page elsewhere gets neither the session nor the app's window.
        if (!address.isValid() || address.scheme().isEmpty()) {
            qCInfo(lcPortals) << "article without an address that could be opened";
            return;
        }
        const QString scheme = address.scheme().toLower();
        if (scheme != u"https" && scheme != u"http") {
            qCInfo(lcPortals) << "article address of scheme" << scheme << "not opened";
            return;
        }
        if (!platform::DesktopHandoff::openOnDesktop(address))
            qCWarning(lcPortals) << "the desktop has no browser for the article";
        return;
    }
    // The browser puts the saved session cookies into its page's store before it loads.
    WebviewController *browser = WebviewController::forPage(address, nullptr, platform::NavigationRule::Page::Article);
    browser->setObjectName(QStringLiteral("articleBrowser"));
    auto *navigation = new platform::NavigationController(browser);
    navigationControllerview = navigation;
    QPointer<PortalSearchResults> self(this);
    auto *back = new platform::BarButtonItem(QStringLiteral(" ") + portalSearchResultsLocalized("back"), [self] {
        if (self)
            self->goBack();
    }, browser);
    back->setIcon(platform::Images::icon(QStringLiteral("arrowForBackButtonColored")));
    browser->navigationItem()->setLeftBarButtonItem(back);
    navigation->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    present(navigation, true);
}

void PortalSearchResults::goBack()
{
    if (navigationControllerview)
        navigationControllerview->dismiss(true);
}
