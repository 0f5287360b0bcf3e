#pragma once

#include "platform/core/Json.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class SearchView;

namespace platform {
class TableView;
}

// The searchable list a single-choice field takes its option from: the field's options
// under a search field, the current choice marked. A tap on an option that has a value
// reports it at once; closing the list is the field's. It loads nothing: the search filters
// the options it was given.
class SingleSelectPopUp : public platform::ViewController,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Selection = std::function<void(const MultiSingleSelectDataHolder &option)>;

    static constexpr int headerHeight = 40;
    static constexpr int preferredHeight = 500;

    // json: the field's identifiers ("fieldId", "projectId", "portalId", "requestTypeId").
    SingleSelectPopUp(const QList<MultiSingleSelectDataHolder> &tableValue, const platform::Json &json,
                      const std::optional<MultiSingleSelectDataHolder> &selectedItem, Selection selection,
                      QObject *parent = nullptr);
    ~SingleSelectPopUp() override;

    QList<MultiSingleSelectDataHolder> tableValue;
    std::optional<MultiSingleSelectDataHolder> selectedItem;
    Selection selection;
    platform::Json data;
    QString fieldId;
    std::optional<QString> searchItemString;
    bool searchActive = false;
    QList<MultiSingleSelectDataHolder> searchResultContent;

    // The options of tableValue, in order, whose label holds text whatever the case, or
    // failing that whose value does. The texts are folded once, so each keystroke over a
    // long list costs a plain scan.
    QList<MultiSingleSelectDataHolder> filtered(const QString &text);
    // The same match over any option list, folding as it goes (lists searched once).
    static QList<MultiSingleSelectDataHolder> matching(const QList<MultiSingleSelectDataHolder> &options,
                                                       const QString &text);

    // What the search field reports (none for an empty text): the list shows the matches.
    void search(const std::optional<QString> &text);

    platform::TableView *tableView() const { return table_; }
    SearchView *searchView() const { return searchView_; }
    // The options the list shows now.
    const QList<MultiSingleSelectDataHolder> &shown() const { return searchActive ? searchResultContent : tableValue; }

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void reload();
    void foldTexts();

    // The case-folded label and value of each option of tableValue, in order.
    QList<QPair<QString, QString>> folded_;

    QPointer<platform::TableView> table_;
    SearchView *searchView_ = nullptr;
};
