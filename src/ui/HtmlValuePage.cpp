#include "ui/HtmlValuePage.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"
#include "ui/WebviewController.h"

#include <QPointer>
#include <QPushButton>
#include <QUrl>

platform::NavigationController *HtmlValuePage::present(platform::ViewController *presenter, const QString &title,
                                                       const QString &html)
{
    if (!presenter)
        return nullptr;
    return presentWeb(presenter, new WebviewController(html), title);
}

platform::NavigationController *HtmlValuePage::presentPage(platform::ViewController *presenter, const QUrl &page)
{
    if (!presenter)
        return nullptr;
    return presentWeb(presenter, WebviewController::forPage(page), page.host());
}

platform::NavigationController *HtmlValuePage::presentWeb(platform::ViewController *presenter, WebviewController *web,
                                                          const QString &title)
{
    auto *navigation = new platform::NavigationController(web);
    web->navigationItem()->setTitle(title);

    const bool tablet = platform::Device::isTablet();
    auto *back = new QPushButton(u' ' + Bundle::localized(QStringLiteral("back")));
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setIcon(platform::Images::icon(tablet ? QStringLiteral("arrowForBackButtonColored")
                                                : QStringLiteral("arrowForBackButton")));
    // On a phone the bar is drawn in the accent colour, so its title and button are white.
    QColor ink = platform::NamedColors::color(QStringLiteral("HeaderTextColor"));
    if (!tablet) {
        navigation->navigationBar()->setBarTintColor(platform::NamedColors::color(QStringLiteral("MainColor")));
        navigation->navigationBar()->setTitleTextColor(Qt::white);
        ink = Qt::white;
    }
    QPalette p = back->palette();
    p.setColor(QPalette::ButtonText, ink);
    back->setPalette(p);
    back->adjustSize();
    QPointer<platform::ViewController> closer(presenter);
    QObject::connect(back, &QPushButton::clicked, web, [closer] {
        if (closer)
            closer->dismiss(true);
    });
    web->navigationItem()->setLeftBarButtonItem(platform::BarButtonItem::withCustomView(back, web));
    navigation->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::OverFullScreen);
    presenter->present(navigation, true);
    return navigation;
}
