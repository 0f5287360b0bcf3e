#include "portals/ServiceDeskPopUp.h"

#include "platform/ui/Images.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "ui/ImageViewExtension.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>
#include <QUrl>

namespace {

constexpr int logoSide = 30;

bool matches(const std::optional<QString> &field, const QString &lowered)
{
    return field && field->toLower().contains(lowered);
}

} // namespace

ServiceDeskPopUp::ServiceDeskPopUp(QObject *parent)
    : OptionListSheet(Look{QStringLiteral("serviceDeskPopUp"), Choice::Single, Search::EveryKey, 52, false}, parent)
{
    // Named by what it picks, wherever it is shown.
    setTitle(Bundle::localized(QStringLiteral("serviceDesk")));
}

void ServiceDeskPopUp::filter(const QString &text)
{
    beginTypedSearch(text);
    const QString lowered = text.toLower();
    searchResultContentPortals.clear();
    for (const PortalDataHolder &portal : std::as_const(arrayPortals))
        if (matches(portal.projectName, lowered) || matches(portal.projectKey, lowered))
            searchResultContentPortals.append(portal);
    reload();
}

void ServiceDeskPopUp::clearSearch() { cancelTapped(); }

bool ServiceDeskPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    return checkedValues && shown().at(indexPath.row).portalId == checkedValues->portalId;
}

QString ServiceDeskPopUp::logoAddress(const QString &siteAddress, const QString &logoUrl)
{
    const QString marker = QStringLiteral("/rest/");
    const qsizetype at = logoUrl.lastIndexOf(marker);
    if (at >= 0)
        return siteAddress + marker + logoUrl.mid(at + marker.size());
    // A logo outside the REST paths: a full address stays as it is, a site path goes on the
    // signed-in site.
    if (!QUrl(logoUrl).isRelative())
        return logoUrl;
    return siteAddress + logoUrl;
}

int ServiceDeskPopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(shown().size());
}

QWidget *ServiceDeskPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewWithDescription *>(
        table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
    if (!cell)
        cell = new TableViewWithDescription;
    const PortalDataHolder &portal = shown().at(indexPath.row);
    cell->textLabel()->setText(portal.projectKey.value_or(QString()));
    cell->detailTextLabel()->setText(portal.projectName.value_or(QString()));
    QLabel *image = cell->imageView();
    image->setFixedSize(logoSide, logoSide);
    const QSize side(logoSide, logoSide);
    if (!portal.logoUrl) {
        // Through the loader, so a logo still on its way for the row this cell showed
        // before is not put here.
        ImageViewExtension::loadImage(image, QString(), QStringLiteral("defaultProject"), side, false);
        return cell;
    }
    image->setPixmap(platform::Images::pixmap(QStringLiteral("default_user"), side));
    const std::shared_ptr<UserInfo> info = CoreDataStack().fetchOrCreate<UserInfo>();
    const QString site = info && info->url ? *info->url : QString();
    // Without a signed-in site there is nowhere to load the logo from: the placeholder stays.
    ImageViewExtension::loadImage(image, site.isEmpty() ? QString() : logoAddress(site, *portal.logoUrl),
                                  QStringLiteral("default_user"), side, false);
    return cell;
}

bool ServiceDeskPopUp::choosable(const platform::IndexPath &indexPath) const
{
    // A portal without an id cannot stand for a choice.
    return indexPath.row >= 0 && indexPath.row < shown().size() && shown().at(indexPath.row).portalId;
}

void ServiceDeskPopUp::choose(const platform::IndexPath &indexPath)
{
    const PortalDataHolder portal = shown().at(indexPath.row);
    checkedValues = portal;
    if (selection)
        selection(portal);
}
