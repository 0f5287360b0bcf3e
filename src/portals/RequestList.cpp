#include "portals/RequestList.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "portals/PortalsLog.h"
#include "portals/RequestListCell.h"
#include "site/Bundle.h"
#include "site/GlobalVariables.h"
#include "ui/ReadMoreTextView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

using platform::Json;

namespace {

QString requestListLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

std::optional<QString> requestListStrictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// An object with members or an array with elements; anything else has none.
bool requestListHasElements(const Json &value) { return (value.isObject() || value.isArray()) && value.size() > 0; }

} // namespace

RequestList::RequestList(QObject *parent) : PortalListScreen(parent) {}

RequestList::~RequestList() = default;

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
    QWidget *view = listPage(QStringLiteral("requestList"), tableView, QStringLiteral("tableView"));
    tableView->setAccessibleName(requestListLocalized("requestType"));
    tableView->setSeparatorInset(64);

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
    return view;
}

void RequestList::viewDidLoad()
{
    setUpBackButton();
    setUpDescription();
    tableView->setDataSource(this);
    tableView->setDelegate(this);

    setUpAnnouncementItem();
    setUpRefresh();
    setUpSearch();

    if (!portalId.isEmpty())
        loadRequestTypes(true);
}

void RequestList::setUpBackButton()
{
    // On a phone the screen slides in over the home tab and leaves the same way; on a tablet
    // it is the detail column and stays until its opener replaces it.
    if (!platform::Device::isPhone())
        return;
    auto *back = new platform::BarButtonItem(QStringLiteral(" ") + requestListLocalized("back"), [this] {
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
    RequestListCell::configureDescription(requestDescription, requestDescription->originalAttributedText(), true);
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
    const RestPromise models =
        modelApiFunc.postModels(this, std::nullopt, QStringLiteral("requestList"), modelsBody(portalId));
    const RestPromise theme = refinedThemeRestApiClass.getCategoryOrItem(this, portalId, QStringLiteral("JSD"));
    startLoad(showIndicator, QStringLiteral("request types of portal ") + portalId, {models, theme},
              [this](const Common::ResolvedPairs &pairs) { handleRequestTypesResults(pairs); });
}

void RequestList::pulledRefreshControl() { loadRequestTypes(false); }

void RequestList::reload() { loadRequestTypes(true); }

void RequestList::handleRequestTypesResults(const Common::ResolvedPairs &results)
{
    const Json &models = results[0].json;
    const Json &theme = results[1].json;
    announcementArray.clear();
    navigationItem()->setRightBarButtonItem(nullptr);

    if (!requestListHasElements(models)) {
        if (results[0].error)
            showLoadFailure(results[0].error);
        else
            showEmptyPage(EmptyStateApp::noRequests, QStringLiteral("noRequests"));
        return;
    }

    const Json portal = models["portal"];
    const Json groups = portal["reqGroups"];
    const std::optional<qint64> desk = portal["serviceDeskId"].isNumber() ? portal["serviceDeskId"].integer()
                                                                          : std::nullopt;
    serviceDeskId = QString::number(desk.value_or(0));

    if (requestListHasElements(groups)) {
        if (portal.isObject()) {
            const std::optional<QString> description = requestListStrictText(portal["description"]);
            RequestListCell::configureDescription(requestDescription,
                                 description ? std::optional(GlobalVariables::htmlToAttributedString(*description))
                                             : std::nullopt,
                                 true);
            updateDescriptionHeader();
        }
        applySections(buildSections(portal, groups, portal["reqTypes"]), shownGeneration());
    } else {
        // A portal that has no groups now has no request types to offer: what an earlier load
        // listed is gone, and the page says so.
        applySections(Sections{}, shownGeneration());
        showEmptyPage(EmptyStateApp::noRequestType, QStringLiteral("noRequests"));
    }

    if (theme["announcementBanners"].isArray())
        readAnnouncements(theme["announcementBanners"], Json(), true);
    else
        readAnnouncements(portal["announcement"], portal["portalAnnouncement"], false);
}

void RequestList::applySections(const Sections &sections, int generation)
{
    // The grouping of an older load never replaces the lists of a newer one; the table is
    // reloaded once the load ends.
    if (generation < shownGeneration())
        return;
    requestListArrayDataHolder = sections.rows;
    sectionGroupName = sections.names;
}

RequestListDataHolder RequestList::rowOf(const Json &requestType, qint64 groupId)
{
    RequestListDataHolder row;
    if (const std::optional<QString> intro = requestListStrictText(requestType["introHtml"]))
        row.introHtml = GlobalVariables::htmlToAttributedString(*intro);
    row.id = requestListStrictText(requestType["id"]);
    row.name = requestListStrictText(requestType["name"]);
    row.callToAction = requestListStrictText(requestType["callToAction"]);
    if (requestType["icon"].isNumber())
        if (const std::optional<qint64> icon = requestType["icon"].integer())
            row.icon = QString::number(*icon);
    row.url = requestListStrictText(requestType["iconUrl"]);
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
        sections.names.append(requestListStrictText(group["name"]).value_or(QString()));
    }
    return sections;
}

// ---- Announcements ---------------------------------------------------------------------

void RequestList::readAnnouncements(const Json &first, const Json &portalAnnouncement, bool themed)
{
    if (themed) {
        readThemeBanners(first);
        if (!announcementArray.isEmpty())
            navigationItem()->setRightBarButtonItem(announcementItem);
        return;
    }
    Json header;
    Json message;
    if (requestListHasElements(first)) {
        header = first["headerWiki"];
        message = first["messageWiki"];
    } else if (requestListHasElements(portalAnnouncement)) {
        header = portalAnnouncement["defaultLanguageHeader"];
        message = portalAnnouncement["userLanguageMessageWiki"];
    } else {
        return;
    }
    AnnouncementObject record;
    record.title = siteHtml(header);
    record.description = siteHtml(message);
    record.closeable = false;
    announcementArray.append(record);
    if (record.title || record.description)
        navigationItem()->setRightBarButtonItem(announcementItem);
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
    alert->addAction(requestListLocalized("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}

QWidget *RequestList::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<RequestListCell *>(table->dequeueReusableCell(RequestListCell::identifier()));
    if (!cell)
        cell = new RequestListCell;
    cell->showRequestType(requestListArrayDataHolder.at(indexPath.section).at(indexPath.row));
    auto *arrow = new QLabel;
    arrow->setFixedSize(16, 16);
    arrow->setPixmap(platform::Images::pixmap(QStringLiteral("rightArrow"), QSize(16, 16)));
    cell->setAccessoryView(arrow);
    return cell;
}

void RequestList::willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    if (auto *row = qobject_cast<RequestListCell *>(cell))
        row->followDescription(this, [this, indexPath](bool opened) { descriptionSizeChanged(opened, indexPath); });
}

void RequestList::descriptionSizeChanged(bool opened, const platform::IndexPath &indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= requestListArrayDataHolder.size()
        || indexPath.row < 0 || indexPath.row >= requestListArrayDataHolder[indexPath.section].size())
        return;
    // The state is the user's once they have toggled it, either way.
    requestListArrayDataHolder[indexPath.section][indexPath.row].collapsed = !opened;
    // The view tells of its new height from inside its own layout pass, before the cell's
    // layout holds it: the rows are measured once that has settled.
    QTimer::singleShot(0, tableView, &platform::TableView::updateRowHeights);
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
