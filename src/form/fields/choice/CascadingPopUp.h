#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>

namespace platform {
class TableView;
}

// The two columns a cascading field is chosen in: the parents on the left, beginning with
// "none", and the children of the parent chosen there on the right (each parent's list
// begins with its own "none"). Every change of either column is reported at once; the
// alert around it only closes. Both columns open on their first row.
class CascadingPopUp : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Action = std::function<void(platform::ViewController *popUp,
                                      const std::optional<MultiSingleSelectDataHolder> &parent,
                                      const std::optional<MultiSingleSelectDataHolder> &child)>;

    static constexpr int preferredHeight = 260;

    explicit CascadingPopUp(QObject *parent = nullptr);
    ~CascadingPopUp() override;

    Action action;
    // The field's options by key (key i + 1 is the i-th); key 0 is filled with the "none"
    // parent when the view loads.
    QMap<int, MultiSingleSelectDataHolder> arrayHolder;

    platform::TableView *parentColumn() const { return parents_; }
    platform::TableView *childColumn() const { return children_; }
    int selectedParentRow() const { return parentRow_; }
    int selectedChildRow() const { return childRow_; }

    // As a turn of the columns: the parent at parentRow, the child at childRow (once the
    // columns are shown).
    void select(int parentRow, int childRow);

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    // The children of the parent the left column shows, empty for none.
    QList<MultiSingleSelectDataHolder> shownChildren() const;
    void changed();

    QPointer<platform::TableView> parents_;
    QPointer<platform::TableView> children_;
    QPointer<QWidget> root_;
    int parentRow_ = 0;
    int childRow_ = 0;
};
