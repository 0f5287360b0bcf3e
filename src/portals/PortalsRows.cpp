#include "portals/Portals.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TableView.h"
#include "portals/PortalTableCell.h"
#include "portals/PortalWebItem.h"
#include "site/Bundle.h"

#include <QPointer>

// The portal list's rows: what each shows, and where a tap on one leads on a phone and beside
// the list on a tablet.

namespace {

QString localized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

} // namespace

int Portals::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(portalArrayDataHolder.size());
}

QWidget *Portals::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    return configuredCell(indexPath);
}

QWidget *Portals::configuredCell(const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<PortalTableCell *>(tableViewList->dequeueReusableCell(PortalTableCell::identifier()));
    if (!cell)
        cell = new PortalTableCell;
    cell->showRow(portalArrayDataHolder.at(indexPath.row));
    return cell;
}

void Portals::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    openRow(indexPath.row);
}

void Portals::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    clearRowHighlight(indexPath.row);
}

QPair<QString, QString> Portals::createLinkIds(const QString &link)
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

void Portals::openRow(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return;
    if (platform::Device::isPhone()) {
        QMetaObject::invokeMethod(this, [this, row] { openRowOnPhone(row); }, Qt::QueuedConnection);
        return;
    }
    const PortalDataHolder data = portalArrayDataHolder.at(row);
    const QString link = data.link.value_or(QString());
    platform::SplitViewController *split = splitViewController();
    auto mark = [this, row] {
        if (auto *cell = qobject_cast<PortalTableCell *>(tableViewList->cellForRow(platform::IndexPath{0, row})))
            cell->setTopLayerColor(platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor")));
    };
    platform::Application *app = platform::Application::instance();
    if (!link.isEmpty() && link.contains(QStringLiteral("/create/"))) {
        if (!split || !app)
            return;
        const auto [portalId, requestTypeId] = createLinkIds(link);
        if (platform::ViewController *create = app->screens().instantiate(QStringLiteral("createFields"))) {
            create->setProperty("portalId", portalId);
            create->setProperty("requestTypeId", requestTypeId);
            create->setTitle(QString());
            split->showDetailViewController(new platform::NavigationController(create));
        }
    } else if (link.contains(PortalTableCell::categoryPath())) {
        mark();
        if (!app || !navigationController())
            return;
        if (platform::ViewController *category = app->screens().instantiate(QStringLiteral("categoryPortalsView"))) {
            category->setProperty("categoryLink", link);
            category->setTitle(data.projectName.value_or(QString()).toUpper());
            navigationController()->pushViewController(category, true);
        }
    } else if (!link.isEmpty()) {
        if (split)
            split->showDetailViewController(openWebItem(link));
    } else if (data.type == QStringLiteral("JSD")) {
        mark();
        if (split)
            split->showDetailViewController(requestTypesController(row));
    }
}

void Portals::openRowOnPhone(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return;
    const PortalDataHolder data = portalArrayDataHolder.at(row);
    const QString link = data.link.value_or(QString());
    platform::NavigationController *navigation = navigationController();
    platform::Application *app = platform::Application::instance();
    if (!navigation)
        return;
    if (!link.isEmpty() && link.contains(QStringLiteral("/create/"))) {
        const auto [portalId, requestTypeId] = createLinkIds(link);
        if (platform::ViewController *create = app ? app->screens().instantiate(QStringLiteral("createFields")) : nullptr) {
            create->setProperty("portalId", portalId);
            create->setProperty("requestTypeId", requestTypeId);
            create->setTitle(QString());
            navigation->pushViewController(create, true);
        }
    } else if (link.contains(PortalTableCell::categoryPath())) {
        if (platform::ViewController *category =
                app ? app->screens().instantiate(QStringLiteral("categoryPortalsView")) : nullptr) {
            category->setProperty("categoryLink", link);
            category->setTitle(data.projectName.value_or(QString()).toUpper());
            navigation->pushViewController(category, true);
        }
    } else if (!link.isEmpty()) {
        platform::ViewController *web = openWebItem(link);
        web->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
        navigation->present(web, true);
    } else if (data.type == QStringLiteral("JSD")) {
        presentRequestTypes(requestTypesController(row));
    }
}

void Portals::clearRowHighlight(int row)
{
    if (!platform::Device::isTablet())
        return;
    if (auto *cell = qobject_cast<PortalTableCell *>(tableViewList->cellForRow(platform::IndexPath{0, row})))
        cell->setTopLayerColor(Qt::transparent);
}

platform::ViewController *Portals::openWebItem(const QString &urlString)
{
    auto *page = new PortalWebItem(QUrl(urlString, QUrl::StrictMode));
    auto *navigation = new platform::NavigationController(page);
    if (platform::Device::isPhone()) {
        QPointer<platform::NavigationController> held(navigation);
        auto *back = new platform::BarButtonItem(QStringLiteral(" ") + localized("back"), [held] {
            if (held)
                held->dismiss(true);
        }, page);
        back->setIcon(platform::Images::icon(QStringLiteral("arrowForBackButtonColored")));
        page->navigationItem()->setLeftBarButtonItem(back);
    }
    navigation->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    return navigation;
}
