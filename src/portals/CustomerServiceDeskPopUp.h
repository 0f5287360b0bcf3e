#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/RequestListDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class SearchView;

namespace platform {
class ActivityIndicator;
class TableView;
} // namespace platform

// A pick list of request types in titled sections (one per request-type group, say), under a
// search field that filters on every keystroke by name. Sections without a match stay, empty,
// under their titles. Each tap on a row with an id becomes the current choice and is reported
// through selection; closing the list is the opener's.
//
// The opener fills requestListDataArray and sectionGroupName (one title per section; a title
// that is not a text shows an empty header), may set checkedValues and selection, then shows
// it; changes after the first load need reloadData().
class CustomerServiceDeskPopUp : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<RequestListDataHolder> &row)>;

    static constexpr int preferredHeight = 500;
    static constexpr int sectionHeaderHeight = 30;
    static constexpr int iconSide = 30;

    explicit CustomerServiceDeskPopUp(QObject *parent = nullptr);
    ~CustomerServiceDeskPopUp() override;

    QVariantList sectionSearchFilteredGroupName;
    bool searchActive = false;
    QList<QList<RequestListDataHolder>> requestListDataArray;
    QVariantList sectionGroupName;
    QList<QList<RequestListDataHolder>> searchResultContentRequestList;
    std::optional<RequestListDataHolder> checkedValues;
    SearchView *searchViewer = nullptr;
    // The opener's to start and stop while it fetches the rows.
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Selection selection;

    platform::TableView *tableView() const { return table_; }
    void reloadData();

    // Search bar events.
    void searchBarTextDidChange(const QString &text);
    void searchBarCancelButtonClicked();
    // The cancel button a presenter may add beside the list.
    void ipadCancelButton();

    int numberOfSections(platform::TableView *table) override;
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    QWidget *viewForHeader(platform::TableView *table, int section) override;
    int heightForHeader(platform::TableView *table, int section) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QList<QList<RequestListDataHolder>> &shown() const
    {
        return searchActive ? searchResultContentRequestList : requestListDataArray;
    }
    const RequestListDataHolder *rowAt(const platform::IndexPath &indexPath) const;
    void leaveSearch();

    QPointer<platform::TableView> table_;
};
