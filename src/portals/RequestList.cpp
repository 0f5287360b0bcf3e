#include "portals/RequestList.h"

#include "portals/AnnouncementViewController.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalsLog.h"
#include "portals/RequestListCell.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "site/GlobalVariables.h"
#include "ui/CustomImageView.h"
#include "ui/ReadMoreTextView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>

using platform::Json;

namespace {

QString localized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

std::optional<QString> strictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// An object with members or an array with elements; anything else has none.
bool hasElements(const Json &value) { return (value.isObject() || value.isArray()) && value.size() > 0; }

// The toggles stand apart from the text they follow: the cut word ends in an ellipsis.
platform::AttributedString toggle(const char *key, const QString &lead)
{
    QTextCharFormat format;
    format.setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 14));
    format.setForeground(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    return platform::AttributedString(lead + localized(key), format);
}

// A text of the site that is there and not empty, as styled text.
std::optional<platform::AttributedString> announcementText(const Json &value)
{
    const std::optional<QString> text = strictText(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    return GlobalVariables::htmlToAttributedString(*text);
}

} // namespace

RequestList::RequestList(QObject *parent) : platform::ViewController(parent)
{
    errorsInCommon = new CommonErrors(this);
}

RequestList::~RequestList()
{
    // The table goes first, while this screen can still answer it.
    delete table_.data();
}

Json RequestList::modelsBody(const QString &portalId)
{
    Json portal = Json::object();
    portal.set("id", Json(portalId));
    portal.set("expand", Json::fromStringList({QStringLiteral("reqTypes"), QStringLiteral("reqGroups"),
                                               QStringLiteral("orderMapping")}));
    Json options = Json::object();
    options.set("portalId", Json(portalId));
    options.set("portal", portal);
    Json body = Json::object();
    body.set("models", Json::fromStringList({QStringLiteral("portal")}));
    body.set("options", options);
    return body;
}

// ---- View ------------------------------------------------------------------------------

QWidget *RequestList::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("requestList"));
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#requestList { background: white; }"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);

    tableView = new platform::TableView(view);
    table_ = tableView;
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAccessibleName(localized("requestType"));
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setEstimatedRowHeight(72);
    tableView->setSeparatorInset(64);
    column->addWidget(tableView);

    descriptionHeader_ = new QWidget;
    descriptionHeader_->setObjectName(QStringLiteral("requestDescriptionHeader"));
    auto *around = new QVBoxLayout(descriptionHeader_);
    around->setContentsMargins(16, 12, 16, 4);
    requestDescription = new ReadMoreTextView(descriptionHeader_);
    requestDescription->setObjectName(QStringLiteral("requestDescription"));
    requestDescription->setTextFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 14));
    requestDescription->setTextColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    around->addWidget(requestDescription);
    tableView->setTableHeaderView(descriptionHeader_);
    descriptionHeader_->hide();

    activityIndicatorView = new platform::ActivityIndicator(view);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    return view;
}

void RequestList::viewDidLoad()
{
    setUpBackButton();
    setUpDescription();
    tableView->setDataSource(this);
    tableView->setDelegate(this);

    announcementItem = new platform::BarButtonItem(platform::Images::icon(QStringLiteral("announcement")),
                                                   [this] { showAnnouncements(); }, this);
    announcementItem->setAccessibleName(localized("announcement"));

    refreshController = new platform::RefreshControl(tableView);
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &RequestList::pulledRefreshControl);
    // A pull while the spinner shows the screen's load would only ask the same again.
    refreshController->ignorePullsWhile([this] { return activityIndicatorView->isAnimating(); });
    setUpSearch();

    if (!portalId.isEmpty())
        loadRequestTypes(true);
}

void RequestList::setUpSearch()
{
    searchController = new PortalSearchController(this, qobject_cast<QBoxLayout *>(view()->layout()), tableView);
}

void RequestList::setUpBackButton()
{
    // On a phone the screen slides in over the home tab and leaves the same way; on a tablet
    // it is the detail column and stays until its opener replaces it.
    if (!platform::Device::isPhone())
        return;
    auto *back = new platform::BarButtonItem(QStringLiteral(" ") + localized("back"), [this] {
        if (platform::NavigationController *navigation = navigationController())
            navigation->dismiss(true);
        else
            dismiss(true);
    }, this);
    back->setIcon(platform::Images::icon(QStringLiteral("arrowForBackButtonColored")));
    navigationItem()->setLeftBarButtonItem(back);
}

void RequestList::setUpDescription()
{
    QPointer<RequestList> self(this);
    requestDescription->setOnSizeChange([self](ReadMoreTextView *) {
        if (self)
            self->updateDescriptionHeader();
    });
    configureDescription(requestDescription, requestDescription->originalAttributedText(), true);
}

void RequestList::configureDescription(ReadMoreTextView *view, const std::optional<platform::AttributedString> &text,
                                       bool trimmed)
{
    view->setTextContainerInset(QMarginsF());
    view->setLineFragmentPadding(0);
    view->setMaximumNumberOfLines(3);
    view->setAttributedReadMoreText(toggle("readMore", QStringLiteral("… ")));
    view->setAttributedReadLessText(toggle("readLess", QStringLiteral(" ")));
    view->setAttributedText(text.value_or(platform::AttributedString()));
    view->setShouldTrim(trimmed);
    view->setNeedsUpdateTrim();
    view->layoutIfNeeded();
}

void RequestList::updateDescriptionHeader()
{
    descriptionHeader_->setVisible(!requestDescription->originalAttributedText().value_or(platform::AttributedString())
                                        .string()
                                        .trimmed()
                                        .isEmpty());
    tableView->updateRowHeights();
}

// ---- Loading ---------------------------------------------------------------------------

void RequestList::loadRequestTypes(bool showIndicator)
{
    if (showIndicator)
        activityIndicatorView->startAnimating();
    const int generation = ++loadGeneration_;
    qCInfo(lcPortals) << "request types of portal" << portalId << "load" << generation;
    const RestPromise models =
        modelApiFunc.postModels(this, std::nullopt, QStringLiteral("requestList"), modelsBody(portalId));
    const RestPromise theme = refinedThemeRestApiClass.getCategoryOrItem(this, portalId, QStringLiteral("JSD"));
    RestPromise::allSettled({models, theme})
        .done(this,
              [this, generation, showIndicator](const QList<platform::Settled<Json, HttpErrorHandler>> &all) {
                  // An answer older than the one on screen would put back what the user has
                  // already seen replaced.
                  if (generation > shownGeneration_) {
                      shownGeneration_ = generation;
                      Common::splitResolvedResults(
                          all, [&](const Common::ResolvedPairs &pairs) { handleRequestTypesResults(pairs); });
                  } else {
                      qCInfo(lcPortals) << "request types load" << generation << "answered after a newer one; not shown";
                  }
                  finishLoading(showIndicator);
              })
        .catchError(this, [this, showIndicator](const HttpErrorHandler &failure) {
            handleLoadFailure(failure);
            finishLoading(showIndicator);
        });
}

void RequestList::pulledRefreshControl() { loadRequestTypes(false); }

void RequestList::retry(bool again)
{
    if (again)
        loadRequestTypes(true);
}

void RequestList::handleRequestTypesResults(const Common::ResolvedPairs &results)
{
    const Json &models = results[0].json;
    const Json &theme = results[1].json;
    announcementArray.clear();
    navigationItem()->setRightBarButtonItem(nullptr);

    if (!hasElements(models)) {
        if (results[0].error)
            handleLoadFailure(results[0].error);
        else
            errorsInCommon->installPage(EmptyStateApp::noRequests, QStringLiteral("noRequests"), this, tableView,
                                        [this](bool again) { retry(again); });
        return;
    }

    const Json portal = models["portal"];
    const Json groups = portal["reqGroups"];
    const std::optional<qint64> desk = portal["serviceDeskId"].isNumber() ? portal["serviceDeskId"].integer()
                                                                          : std::nullopt;
    serviceDeskId = QString::number(desk.value_or(0));

    if (hasElements(groups)) {
        if (portal.isObject()) {
            const std::optional<QString> description = strictText(portal["description"]);
            configureDescription(requestDescription,
                                 description ? std::optional(GlobalVariables::htmlToAttributedString(*description))
                                             : std::nullopt,
                                 true);
            updateDescriptionHeader();
        }
        applySections(buildSections(portal, groups, portal["reqTypes"]), shownGeneration_);
    } else {
        // A portal that has no groups now has no request types to offer: what an earlier load
        // listed is gone, and the page says so.
        applySections(Sections{}, shownGeneration_);
        errorsInCommon->installPage(EmptyStateApp::noRequestType, QStringLiteral("noRequests"), this, tableView,
                                    [this](bool again) { retry(again); });
    }

    if (theme["announcementBanners"].isArray())
        readAnnouncements(theme["announcementBanners"], Json(), true);
    else
        readAnnouncements(portal["announcement"], portal["portalAnnouncement"], false);
}

void RequestList::handleLoadFailure(const std::optional<HttpErrorHandler> &failure)
{
    errorsInCommon->handleError(this, !requestListArrayDataHolder.isEmpty(), tableView, failure, activityIndicatorView,
                                [this](bool again) { retry(again); });
}

void RequestList::finishLoading(bool showIndicator)
{
    if (showIndicator)
        activityIndicatorView->stopAnimating();
    else
        refreshController->endRefreshing();
    tableView->reloadData();
    emit loadFinished();
}

void RequestList::applySections(const Sections &sections, int generation)
{
    // The grouping of an older load never replaces the lists of a newer one; the table is
    // reloaded once the load ends.
    if (generation < shownGeneration_)
        return;
    requestListArrayDataHolder = sections.rows;
    sectionGroupName = sections.names;
}

RequestListDataHolder RequestList::rowOf(const Json &requestType, qint64 groupId)
{
    RequestListDataHolder row;
    if (const std::optional<QString> intro = strictText(requestType["introHtml"]))
        row.introHtml = GlobalVariables::htmlToAttributedString(*intro);
    row.id = strictText(requestType["id"]);
    row.name = strictText(requestType["name"]);
    row.callToAction = strictText(requestType["callToAction"]);
    if (requestType["icon"].isNumber())
        if (const std::optional<qint64> icon = requestType["icon"].integer())
            row.icon = QString::number(*icon);
    row.url = strictText(requestType["iconUrl"]);
    row.groups = groupId;
    return row;
}

RequestList::Sections RequestList::buildSections(const Json &portal, const Json &groups, const Json &requestTypes)
{
    Sections sections;
    if (!groups.isArray())
        return sections;
    const QList<Json> types = requestTypes.isArray() ? requestTypes.elements() : QList<Json>();
    const Json orderMapping = portal["orderMapping"];
    for (const Json &group : groups.elements()) {
        // A group without a numeric id cannot be named by a request type or an order list.
        if (!group["id"].isInteger()) {
            qCInfo(lcPortals) << "request-type group without a numeric id left out";
            continue;
        }
        const qint64 groupId = group["id"].intValue();
        const Json id = group["id"];
        QList<RequestListDataHolder> rows;
        for (const Json &type : types) {
            const Json memberOf = type["groups"];
            if (!memberOf.isArray())
                continue;
            for (const Json &member : memberOf.elements())
                if (member == id) {
                    rows.append(rowOf(type, groupId));
                    break;
                }
        }
        const Json order = orderMapping[QString::number(groupId)];
        if (order.isArray() && order.size() > 0 && !rows.isEmpty()) {
            QList<RequestListDataHolder> ordered;
            for (const Json &entry : order.elements()) {
                if (!entry.isInteger())
                    continue;
                const QString wanted = QString::number(entry.intValue());
                for (const RequestListDataHolder &row : std::as_const(rows))
                    if (row.id && *row.id == wanted)
                        ordered.append(row);
            }
            rows = ordered;
        }
        sections.rows.append(rows);
        sections.names.append(strictText(group["name"]).value_or(QString()));
    }
    return sections;
}

// ---- Announcements ---------------------------------------------------------------------

void RequestList::readAnnouncements(const Json &first, const Json &portalAnnouncement, bool themed)
{
    if (themed) {
        const QList<Json> banners = first.isArray() ? first.elements() : QList<Json>();
        for (const Json &banner : banners) {
            if (!banner["published"].isBool() || !banner["published"].boolValue())
                continue;
            AnnouncementObject record;
            if (banner["id"].isNumber())
                record.id = banner["id"].integer();
            record.type = strictText(banner["type"]);
            if (const std::optional<QString> content = strictText(banner["content"]))
                record.description = GlobalVariables::htmlToAttributedString(*content);
            if (banner["closeable"].isBool())
                record.closeable = banner["closeable"].boolValue();
            announcementArray.append(record);
        }
        if (!announcementArray.isEmpty())
            navigationItem()->setRightBarButtonItem(announcementItem);
        return;
    }
    Json header;
    Json message;
    if (hasElements(first)) {
        header = first["headerWiki"];
        message = first["messageWiki"];
    } else if (hasElements(portalAnnouncement)) {
        header = portalAnnouncement["defaultLanguageHeader"];
        message = portalAnnouncement["userLanguageMessageWiki"];
    } else {
        return;
    }
    AnnouncementObject record;
    record.title = announcementText(header);
    record.description = announcementText(message);
    record.closeable = false;
    announcementArray.append(record);
    if (record.title || record.description)
        navigationItem()->setRightBarButtonItem(announcementItem);
}

void RequestList::showAnnouncements()
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    AnnouncementViewController *list = nullptr;
    if (platform::Application *app = platform::Application::instance())
        if (app->screens().containsScreen(QStringLiteral("announcementViewController")))
            list = app->screens().instantiateAs<AnnouncementViewController>(QStringLiteral("announcementViewController"));
    if (!list)
        list = new AnnouncementViewController;
    list->announcementArray = announcementArray;
    list->setTitle(localized("announcement"));
    navigation->pushViewController(list, true);
}

// ---- Table -----------------------------------------------------------------------------

int RequestList::numberOfSections(platform::TableView *table)
{
    Q_UNUSED(table)
    return int(requestListArrayDataHolder.size());
}

int RequestList::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    return section >= 0 && section < requestListArrayDataHolder.size() ? int(requestListArrayDataHolder[section].size())
                                                                       : 0;
}

QWidget *RequestList::viewForHeader(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    auto *header = new QLabel(sectionGroupName.value(section));
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setProperty("section", section);
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    header->setContentsMargins(16, 18, 16, 6);
    header->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 22));
    header->setStyleSheet(QStringLiteral("color: %1; background: white;")
                              .arg(platform::NamedColors::color(QStringLiteral("HeaderTextColor")).name()));
    header->setCursor(Qt::PointingHandCursor);
    header->installEventFilter(this);
    return header;
}

bool RequestList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"sectionHeader") {
        auto *release = static_cast<QMouseEvent *>(event);
        auto *header = qobject_cast<QWidget *>(watched);
        if (release->button() == Qt::LeftButton && header && header->rect().contains(release->position().toPoint())) {
            const QVariant section = watched->property("section");
            if (section.isValid())
                showGroupName(section.toInt());
            return true;
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

void RequestList::showGroupName(int section)
{
    // A header that outlived a reload may name a section that is gone.
    if (section < 0 || section >= sectionGroupName.size())
        return;
    auto *alert = new platform::AlertController(QString(), sectionGroupName.at(section));
    alert->addAction(localized("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}

QWidget *RequestList::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<RequestListCell *>(table->dequeueReusableCell(RequestListCell::identifier()));
    if (!cell)
        cell = new RequestListCell;
    const RequestListDataHolder &row = requestListArrayDataHolder.at(indexPath.section).at(indexPath.row);
    if (row.url)
        cell->imageViewRequestList->loadImage(*row.url);
    else if (row.icon)
        cell->imageViewRequestList->loadRequestTypeIcon(*row.icon);
    else
        cell->imageViewRequestList->loadImage(QString(), QStringLiteral("defaultProject"));
    cell->labelTitleRequestList->setText(row.name.value_or(QString()));
    // A description the user opened stays open when its row comes back into view.
    configureDescription(cell->textViewDescriptionRequestList, row.introHtml, row.collapsed != false);
    const bool described = row.introHtml && !row.introHtml->string().trimmed().isEmpty();
    cell->textViewContainer->setVisible(described);
    auto *arrow = new QLabel;
    arrow->setFixedSize(16, 16);
    arrow->setPixmap(platform::Images::pixmap(QStringLiteral("rightArrow"), QSize(16, 16)));
    cell->setAccessoryView(arrow);
    cell->setAccessibleName(row.name.value_or(QString()));
    return cell;
}

void RequestList::willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    auto *row = qobject_cast<RequestListCell *>(cell);
    if (!row)
        return;
    QPointer<RequestList> self(this);
    row->textViewDescriptionRequestList->setOnSizeChange([self, indexPath](ReadMoreTextView *view) {
        if (self)
            self->descriptionSizeChanged(view, indexPath);
    });
}

void RequestList::descriptionSizeChanged(ReadMoreTextView *view, const platform::IndexPath &indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= requestListArrayDataHolder.size()
        || indexPath.row < 0 || indexPath.row >= requestListArrayDataHolder[indexPath.section].size())
        return;
    RequestListDataHolder &row = requestListArrayDataHolder[indexPath.section][indexPath.row];
    // The state is the user's once they have toggled it; the first cut of a fresh row is
    // no toggle, but its height still changed (the cut is made at the row's final width).
    if (!view->shouldTrim())
        row.collapsed = false;
    tableView->updateRowHeights();
}

void RequestList::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    openCreateForm(indexPath);
}

void RequestList::openCreateForm(const platform::IndexPath &indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= requestListArrayDataHolder.size()
        || indexPath.row < 0 || indexPath.row >= requestListArrayDataHolder[indexPath.section].size())
        return;
    const RequestListDataHolder row = requestListArrayDataHolder[indexPath.section][indexPath.row];
    // The create screen loads its form by the request type's id; without one there is
    // nothing it could show.
    if (!row.id || row.id->isEmpty()) {
        qCInfo(lcPortals) << "request type without an id; no form to open";
        return;
    }
    platform::NavigationController *navigation = navigationController();
    platform::Application *app = platform::Application::instance();
    if (!navigation || !app)
        return;
    platform::ViewController *create = app->screens().instantiate(QStringLiteral("createFields"));
    if (!create)
        return;
    create->setProperty("portalId", portalId);
    create->setProperty("serviceDeskId", serviceDeskId);
    create->setProperty("requestTypeId", *row.id);
    create->setTitle(row.name.value_or(QString()));
    navigation->pushViewController(create, true);
}
