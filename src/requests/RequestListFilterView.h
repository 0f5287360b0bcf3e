#pragma once

#include "platform/core/Json.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "site/RquestListPickerData.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace platform {
class TableView;
class ViewController;
} // namespace platform

// A small panel with a button that opens the choice of list (my requests, all requests,
// approvals, an organisation's) and a three-row table of shortcuts. No screen places it yet;
// the button's choices only close the alert.
class RequestListFilterView : public QWidget, public platform::TableViewDataSource, public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit RequestListFilterView(QWidget *parent = nullptr);
    ~RequestListFilterView() override;

    QWidget *containerView = nullptr;
    QPushButton *supportRequestTypes = nullptr;
    platform::TableView *tableView = nullptr;
    bool approvalExist = false;
    QList<platform::Json> organisations;
    QList<RquestListPickerData> reporteritems;
    // Presents the alert; without one a touch opens nothing.
    QPointer<platform::ViewController> currentVC;

    void supportRequestTypespressed();
    void containerViewPressed() {}

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
};
