/*
 * Declares a demo screen that acts as its own table's data source, so the table calls back into it
 * for its rows.
 */
#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"

namespace platform {
class TableView;
}

// Alerts, an action sheet and an empty list with its empty-state page.
class GalleryKitScreen : public platform::ViewController, public platform::TableViewDataSource {
    Q_OBJECT
public:
    explicit GalleryKitScreen(QObject *parent = nullptr);

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void showAlert();
    void showActionSheet(QWidget *anchor);

    // Null until viewDidLoad creates the table, which is a child of the screen's view.
    platform::TableView *emptyList_ = nullptr;
    // Taps on the empty page's button since this screen was made.
    int taps_ = 0;
};
