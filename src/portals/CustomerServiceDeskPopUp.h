#pragma once

#include "site/RequestListDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace platform {
class ActivityIndicator;
} // namespace platform

// A pick list of request types in titled sections (one per request-type group, say), under a
// search field that filters on every keystroke by name. Sections without a match stay, empty,
// under their titles. Each tap on a row with an id becomes the current choice and is reported
// through selection; closing the list is the opener's.
//
// The opener fills requestListDataArray and sectionGroupName (one title per section; a title
// that is not a text shows an empty header), may set checkedValues and selection, then shows
// it; changes after the first load need reloadData().
class CustomerServiceDeskPopUp : public OptionListSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<RequestListDataHolder> &row)>;

    static constexpr int sectionHeaderHeight = 30;
    static constexpr int iconSide = 30;

    explicit CustomerServiceDeskPopUp(QObject *parent = nullptr);

    QVariantList sectionSearchFilteredGroupName;
    QList<QList<RequestListDataHolder>> requestListDataArray;
    QVariantList sectionGroupName;
    QList<QList<RequestListDataHolder>> searchResultContentRequestList;
    std::optional<RequestListDataHolder> checkedValues;
    SearchView *searchViewer = nullptr;
    // The opener's to start and stop while it fetches the rows.
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Selection selection;

    void reloadData() { reload(); }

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

protected:
    void viewDidLoad() override;
    void typed(const QString &text) override { searchBarTextDidChange(text); }
    bool choosable(const platform::IndexPath &indexPath) const override;
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;

private:
    const QList<QList<RequestListDataHolder>> &shown() const
    {
        return searchActive ? searchResultContentRequestList : requestListDataArray;
    }
    const RequestListDataHolder *rowAt(const platform::IndexPath &indexPath) const;
};
