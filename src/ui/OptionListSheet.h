#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

class SearchView;

namespace platform {
class TableView;
}

// A pick list shown in a sheet: a list of rows under a search field, the rows the user has
// chosen marked, and every tap on a row that can be chosen handed to the kind. In single
// choice a tap chooses its row; in multiple choice a tap ticks or unticks it.
//
// The search field either reports once the typing pauses (and none for an empty text or a
// cancel), or on every keystroke with a cancel button that leaves the search. A kind keeps
// its own rows and the rows its search found, shows searchActive's, and says which rows are
// chosen and what a choice does.
class OptionListSheet : public platform::ViewController,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
    Q_OBJECT
public:
    enum class Choice { Single, Multiple };
    enum class Search { AfterPause, EveryKey };

    // The height the list asks for when shown in a sheet.
    static constexpr int preferredHeight = 500;

    struct Look {
        // The list's object name.
        QString name;
        Choice choice = Choice::Single;
        Search search = Search::AfterPause;
        int searchHeight = 40;
        // The list keeps its full height on the sheet's own surface (a field's options);
        // otherwise it may shrink and lets what is behind it show.
        bool fullHeightOnSurface = true;
        // The search field is followed by its add button (disabled until the kind enables it).
        bool addButton = false;
        // The search field is the navigation bar's title (a list pushed on a navigation)
        // rather than the list's header.
        bool searchInTitle = false;
        // A short list of choices has no search field.
        bool searchField = true;
        // When above zero the list is as high as its rows, up to this height; taller lists
        // scroll inside the sheet rather than push its buttons off the window.
        int fitRowsUpTo = 0;
    };

    ~OptionListSheet() override;

    // Whether the list shows what the search found.
    bool searchActive = false;

    platform::TableView *tableView() const;
    SearchView *searchView() const;
    // The size the list asks of its sheet: the rows' height for a list that fits its rows.
    QSize preferredContentSize() const { return preferredContentSize_; }

    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willDeselectRow(platform::TableView *table,
                                                       const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    OptionListSheet(Look look, QObject *parent);

    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The list shows its rows anew, the chosen ones marked.
    void reload();

    // What a paused search reports: the text, or none for no filter.
    virtual void searched(const std::optional<QString> &text) { (void)text; }
    // What every keystroke reports; the kind filters its rows and reloads.
    virtual void typed(const QString &text) { (void)text; }
    // The search that reports every keystroke starts (or, for an empty text, ends) with text.
    void beginTypedSearch(const QString &text);
    // The cancel button: the search is left and the list shows every row again.
    void cancelTapped();
    void leaveSearch();

    // Whether the row stands for something that can be chosen.
    virtual bool choosable(const platform::IndexPath &indexPath) const = 0;
    // Whether the row is chosen now (marked after every reload).
    virtual bool isChosen(const platform::IndexPath &indexPath) const = 0;
    // A tap on a row that can be chosen: chosen (or ticked), and in multiple choice unticked.
    virtual void choose(const platform::IndexPath &indexPath) = 0;
    virtual void unchoose(const platform::IndexPath &indexPath) { (void)indexPath; }

private:
    void fitRows();

    Look look_;
    QPointer<platform::TableView> table_;
    // Held weakly: the sheet's view may be a card of an alert, which deletes the field before
    // the table, whose last events still pass through this sheet.
    QPointer<SearchView> searchView_;
    QSize preferredContentSize_;
};
