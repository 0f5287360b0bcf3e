#include "portals/PortalRowsScreen.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TableView.h"
#include "portals/PortalTableCell.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "site/CoreDataStack.h"

PortalRowsScreen::PortalRowsScreen(QObject *parent) : PortalListScreen(parent)
{
    entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
}

QString PortalRowsScreen::siteAddress() const { return entityInfo && entityInfo->url ? *entityInfo->url : QString(); }

QPair<QString, QString> PortalRowsScreen::createLinkIds(const QString &link)
{
    QString portalId;
    const qsizetype at = link.indexOf(QStringLiteral("portal/"));
    if (at >= 0) {
        const qsizetype start = at + 7;
        const qsizetype end = link.indexOf(u'/', start);
        if (end >= 0)
            portalId = link.mid(start, end - start);
    }
    const QString requestTypeId = link.section(u'/', -1);
    return {portalId, requestTypeId};
}

// ---- Table -----------------------------------------------------------------------------

int PortalRowsScreen::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(portalArrayDataHolder.size());
}

QWidget *PortalRowsScreen::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<PortalTableCell *>(table->dequeueReusableCell(PortalTableCell::identifier()));
    if (!cell)
        cell = new PortalTableCell;
    showRow(cell, portalArrayDataHolder.at(indexPath.row));
    return cell;
}

void PortalRowsScreen::showRow(PortalTableCell *cell, const PortalDataHolder &row) { cell->showRow(row); }

void PortalRowsScreen::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    openRow(indexPath.row);
}

void PortalRowsScreen::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    clearRowHighlight(indexPath.row);
}

void PortalRowsScreen::markRow(int row)
{
    if (auto *cell = qobject_cast<PortalTableCell *>(tableViewList->cellForRow(platform::IndexPath{0, row})))
        cell->setTopLayerColor(platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor")));
}

void PortalRowsScreen::clearRowHighlight(int row)
{
    if (!platform::Device::isTablet())
        return;
    if (auto *cell = qobject_cast<PortalTableCell *>(tableViewList->cellForRow(platform::IndexPath{0, row})))
        cell->setTopLayerColor(Qt::transparent);
}

// ---- Where a row leads -----------------------------------------------------------------

QString PortalRowsScreen::categoryTitle(const PortalDataHolder &row, bool onPhone) const
{
    Q_UNUSED(onPhone)
    return row.projectName.value_or(QString()).toUpper();
}

platform::ViewController *PortalRowsScreen::createForm(const QString &link) const
{
    platform::Application *app = platform::Application::instance();
    platform::ViewController *create = app ? app->screens().instantiate(QStringLiteral("createFields")) : nullptr;
    if (!create)
        return nullptr;
    const auto [portalId, requestTypeId] = createLinkIds(link);
    create->setProperty("portalId", portalId);
    create->setProperty("requestTypeId", requestTypeId);
    create->setTitle(QString());
    return create;
}

platform::ViewController *PortalRowsScreen::category(const PortalDataHolder &row, bool onPhone) const
{
    platform::Application *app = platform::Application::instance();
    platform::ViewController *screen = app ? app->screens().instantiate(QStringLiteral("categoryPortalsView")) : nullptr;
    if (!screen)
        return nullptr;
    screen->setProperty("categoryLink", row.link.value_or(QString()));
    screen->setTitle(categoryTitle(row, onPhone));
    return screen;
}

platform::ViewController *PortalRowsScreen::requestTypesController(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return nullptr;
    const PortalDataHolder &portal = portalArrayDataHolder.at(row);
    auto *navigation = new RequestTypesNavigationController;
    if (RequestList *list = navigation->requestList()) {
        list->portalId = portal.portalId.value_or(QString());
        list->setTitle(portal.projectName.value_or(QString()).toUpper());
    }
    return navigation;
}

void PortalRowsScreen::openRow(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return;
    // A list with no column beside it (the home tab of a tablet is a stack of its own) opens
    // the row over itself, as a phone does.
    if (platform::Device::isPhone() || !splitViewController()) {
        // After the table has finished its own handling of the tap.
        QMetaObject::invokeMethod(this, [this, row] { openRowOnPhone(row); }, Qt::QueuedConnection);
        return;
    }
    const PortalDataHolder data = portalArrayDataHolder.at(row);
    const QString link = data.link.value_or(QString());
    platform::SplitViewController *split = splitViewController();
    if (link.contains(QStringLiteral("/create/"))) {
        if (!split)
            return;
        if (platform::ViewController *create = createForm(link))
            split->showDetailViewController(new platform::NavigationController(create));
    } else if (link.contains(PortalTableCell::categoryPath())) {
        markRow(row);
        if (platform::NavigationController *navigation = navigationController())
            if (platform::ViewController *screen = category(data, false))
                navigation->pushViewController(screen, true);
    } else if (!link.isEmpty()) {
        platform::ViewController *web = webItemFor(data, false);
        if (web && split)
            split->showDetailViewController(web);
        else
            delete web;
    } else if (data.type == QStringLiteral("JSD")) {
        markRow(row);
        if (split)
            split->showDetailViewController(requestTypesController(row));
    }
}

void PortalRowsScreen::openRowOnPhone(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return;
    const PortalDataHolder data = portalArrayDataHolder.at(row);
    const QString link = data.link.value_or(QString());
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    platform::ViewController *shown = nullptr;
    if (link.contains(QStringLiteral("/create/"))) {
        if (platform::ViewController *create = createForm(link))
            navigation->pushViewController(create, true);
        return;
    }
    if (link.contains(PortalTableCell::categoryPath())) {
        if (platform::ViewController *screen = category(data, true))
            navigation->pushViewController(screen, true);
        return;
    }
    if (!link.isEmpty())
        shown = webItemFor(data, true);
    else if (data.type == QStringLiteral("JSD"))
        shown = requestTypesController(row);
    if (!shown)
        return;
    shown->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
    navigation->present(shown, true);
}
