#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/PortalDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class SearchView;

namespace platform {
class TableView;
}

// A pick list of service-desk portals: one row per portal (its key, its name below, its
// logo), the chosen one marked, and a search field that filters on every keystroke by name
// or key. Each choice is reported through selection; closing the list is the opener's.
class ServiceDeskPopUp : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<PortalDataHolder> &portal)>;

    // The height the list asks for when shown as a pop-up.
    static constexpr int preferredHeight = 500;

    explicit ServiceDeskPopUp(QObject *parent = nullptr);
    ~ServiceDeskPopUp() override;

    // Given by the opener before the view loads.
    QList<PortalDataHolder> arrayPortals;
    std::optional<PortalDataHolder> checkedValues;
    Selection selection;

    QList<PortalDataHolder> searchResultContentPortals;
    bool searchActive = false;

    platform::TableView *tableView() const { return table_; }
    SearchView *searchView() const { return searchView_; }

    void filter(const QString &text);
    void clearSearch();
    // The address a portal's logo is loaded from: on the signed-in site, whatever host the
    // logo address names.
    static QString logoAddress(const QString &siteAddress, const QString &logoUrl);

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QList<PortalDataHolder> &shown() const { return searchActive ? searchResultContentPortals : arrayPortals; }
    void reload();

    QPointer<platform::TableView> table_;
    SearchView *searchView_ = nullptr;
};
