#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/Common.h"
#include "site/RquestListPickerData.h"

#include <QList>
#include <QSize>

#include <functional>

namespace platform {
class TableView;
class TableViewCell;
} // namespace platform

// The pick list shown inside an action sheet: rows with an optional 30 × 30 icon, the rows
// chosen earlier marked. One choice reports the tapped row at once; several choices show a
// box on every row and report the whole chosen list after every tick and untick, the rows
// chosen earlier first. Rows are the same choice when their values are (an absent value
// matches only an absent one); a row without a label or a value cannot be chosen.
//
// Made through AlertControllerExtension::setRequestFilterPopUp, which also wires the
// confirming action of several choices. The pick list never closes its alert.
class RequestFilterPopUp : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Selection = std::function<void(const QList<RquestListPickerData> &)>;
    static constexpr int iconSide = 30;
    // Taller lists scroll inside the sheet rather than push its actions off the window.
    static constexpr int maximumShownHeight = 420;

    RequestFilterPopUp(const QList<RquestListPickerData> &tableValue, const QList<RquestListPickerData> &selectedItem,
                       bool isMultiple, Selection selection, QObject *parent = nullptr);

    static bool sameChoice(const RquestListPickerData &a, const RquestListPickerData &b) { return a.value == b.value; }

    Common common;
    const QList<RquestListPickerData> &tableValue() const { return tableValue_; }
    const QList<RquestListPickerData> &selectedItem() const { return selectedItem_; }
    bool isMultiple() const { return isMultiple_; }
    platform::TableView *tableView();
    QSize preferredContentSize() const { return preferredContentSize_; }

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willDeselectRow(platform::TableView *table,
                                                       const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isChosen(const RquestListPickerData &row) const;
    static bool isChoosable(const RquestListPickerData &row) { return row.label && row.value; }
    // Whether the row shows a picture (its icon, the placeholder of one, or its image).
    bool showIcon(platform::TableViewCell *cell, const RquestListPickerData &row);
    void showBox(platform::TableViewCell *cell, bool ticked);
    void selectChosenRows();
    void updatePreferredContentSize();

    QList<RquestListPickerData> tableValue_;
    QList<RquestListPickerData> selectedItem_;
    bool isMultiple_ = false;
    Selection selection_;
    platform::TableView *tableView_ = nullptr;
    QSize preferredContentSize_;
};
