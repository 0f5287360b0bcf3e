#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform {
class TableView;
}

// Ten thousand rows in a table that builds widgets only for the rows on screen; a tap
// pushes a detail screen onto the navigation stack.
class GalleryListScreen : public platform::ViewController,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit GalleryListScreen(QObject *parent = nullptr);

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    platform::TableView *table_ = nullptr;
};
