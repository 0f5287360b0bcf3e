#pragma once

#include "platform/core/Json.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class SearchView;

namespace platform {
class TableView;
}

// The searchable list in which the user ticks the options of a multiple-choice field: the
// field's options under a search field, a tick mark per row. It keeps its own list of ticked
// options (those handed in first, then new ones in the order tapped) and reports the whole
// list after every tick and untick; whether that list reaches the field is the alert's
// "select". It loads nothing: the search filters the options it was given.
class MultiSelectPopUp : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Options = QList<MultiSingleSelectDataHolder>;
    using Selection = std::function<void(const std::optional<Options> &checked)>;

    static constexpr int headerHeight = 40;
    static constexpr int preferredHeight = 500;
    // The tick mark at the end of each row.
    static constexpr int markSide = 30;

    // json: the field's identifiers ("fieldId", "projectId", "portalId", "requestTypeId").
    MultiSelectPopUp(const Options &values, const platform::Json &json, const std::optional<Options> &checkedValues,
                     Selection selection, QObject *parent = nullptr);
    ~MultiSelectPopUp() override;

    std::optional<QString> searchItemString;
    Selection selection;
    Options tableValue;
    Options searchResultContent;
    // The ticked options, in the order they were ticked.
    std::optional<Options> checkedValues;
    platform::Json data;
    bool searchActive = false;
    QString fieldId;

    // What the search field reports (none for an empty text): the list shows the matches.
    void search(const std::optional<QString> &text);
    // The option of a row of the list as shown now.
    const MultiSingleSelectDataHolder &item(int row) const;
    bool isChecked(const MultiSingleSelectDataHolder &option) const;

    platform::TableView *tableView() const { return table_; }
    SearchView *searchView() const { return searchView_; }
    // The options the list shows now.
    const Options &shown() const { return searchActive ? searchResultContent : tableValue; }
    // The tick mark of a row's cell (null when the row has no cell now).
    QLabel *markOfRow(int row) const;

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willDeselectRow(platform::TableView *table,
                                                       const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void reload();
    bool choosable(int row) const;
    void showMark(int row, bool checked);
    static void drawMark(QLabel *mark, bool checked);

    QPointer<platform::TableView> table_;
    SearchView *searchView_ = nullptr;
};
