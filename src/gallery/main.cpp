#include "GalleryKitScreen.h"
#include "GalleryListScreen.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Style.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron Gallery"));
    platform::Fonts::overrideSystemFonts();
    platform::Style::install();

    auto *tabs = new platform::TabBarController;
    auto *list = new platform::NavigationController(new GalleryListScreen);
    list->tabBarItem()->setTitle(QStringLiteral("List"));
    auto *kits = new platform::NavigationController(new GalleryKitScreen);
    kits->tabBarItem()->setTitle(QStringLiteral("Kits"));
    tabs->setViewControllers({list, kits});

    platform::Window window;
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    return app.exec();
}
