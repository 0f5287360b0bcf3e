/*
 * Shows form rows in a table that loadView makes and hands to records_, which is held by the
 * screen itself.
 */
#include "TourFieldsScreen.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

TourFieldsScreen::TourFieldsScreen(const QString &title, QObject *parent) : platform::ViewController(parent)
{
    setTitle(title);
}

TourFieldsScreen *TourFieldsScreen::presentOver(platform::ViewController *presenter, const QString &title)
{
    auto *screen = new TourFieldsScreen(title);
    presenter->present(new platform::NavigationController(screen), false);
    // Asking for the view here makes sure that table() is not null when the caller gets the
    // screen.
    screen->view();
    return screen;
}

QWidget *TourFieldsScreen::loadView()
{
    table_ = new platform::TableView;
    table_->setObjectName(QStringLiteral("tourFields"));
    records_.setTableView(table_);
    return table_;
}
