#include "portals/Portals.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "portals/PortalWebItem.h"
#include "site/Bundle.h"

#include <QPointer>

// The pages the portal list's link rows open.

namespace {

QString portalsRowsLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

} // namespace

platform::ViewController *Portals::webItemFor(const PortalDataHolder &row, bool onPhone)
{
    Q_UNUSED(onPhone)
    return openWebItem(row.link.value_or(QString()));
}

platform::ViewController *Portals::openWebItem(const QString &urlString)
{
    QUrl url(urlString, QUrl::StrictMode);
    // A theme's card may name a page of the site by its path alone.
    if (url.isValid() && url.isRelative() && !urlString.isEmpty())
        url = QUrl(siteAddress(), QUrl::StrictMode).resolved(url);
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"https" || scheme == u"http") && !PortalWebItem::isOnSite(url)) {
        // A page elsewhere is the desktop browser's to show; nothing slides in over the tab.
        PortalWebItem::openOnDesktop(url);
        return nullptr;
    }
    auto *page = new PortalWebItem(url);
    auto *navigation = new platform::NavigationController(page);
    if (platform::Device::isPhone()) {
        QPointer<platform::NavigationController> held(navigation);
        auto *back = new platform::BarButtonItem(QStringLiteral(" ") + portalsRowsLocalized("back"), [held] {
            if (held)
                held->dismiss(true);
        }, page);
        back->setIcon(platform::Images::icon(QStringLiteral("arrowForBackButtonColored")));
        page->navigationItem()->setLeftBarButtonItem(back);
    }
    navigation->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    return navigation;
}
