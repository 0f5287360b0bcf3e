#include "TourFieldsScreen.h"

#include "platform/ui/TableView.h"

TourFieldsScreen::TourFieldsScreen(const QString &title, QObject *parent) : platform::ViewController(parent)
{
    setTitle(title);
}

QWidget *TourFieldsScreen::loadView()
{
    table_ = new platform::TableView;
    table_->setObjectName(QStringLiteral("tourFields"));
    records_.setTableView(table_);
    return table_;
}
