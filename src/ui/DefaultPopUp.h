#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/DefaultDataHolder.h"

#include <QList>
#include <QSize>

#include <functional>
#include <optional>

namespace platform {
class TableView;
}

// The choice list shown inside an alert: a field's validation results (a green or red
// mark per row, read only) or a request's transitions (the "transfer" picture, a tap
// chooses). Only a row with both a key and an id can be chosen; the owner closes the alert.
// The list is as high as its rows.
class DefaultPopUp : public platform::ViewController,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<DefaultDataHolder> &)>;
    // Taller lists scroll inside the alert rather than push its buttons off the window.
    static constexpr int maximumShownHeight = 420;

    DefaultPopUp(const QList<DefaultDataHolder> &tableValue, Selection selection, QObject *parent = nullptr);

    const QList<DefaultDataHolder> &tableValue() const { return tableValue_; }
    platform::TableView *tableView();
    QSize preferredContentSize() const { return preferredContentSize_; }

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePreferredContentSize();

    QList<DefaultDataHolder> tableValue_;
    Selection selection_;
    platform::TableView *tableView_ = nullptr;
    QSize preferredContentSize_;
};
