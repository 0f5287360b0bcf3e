#pragma once

#include "form/fields/datafeed/NFeedOptionPage.h"
#include "form/fields/datafeed/NFeedRestApi.h"
#include "platform/core/Json.h"
#include "site/NFeedSelectDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class CommonErrors;
class HttpErrorHandler;
class NFeedTextViewTableViewCell;
class SearchView;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class LoadMoreFooter;
class RefreshControl;
} // namespace platform

// The screen a data-feed field's choice is made on, pushed on the form's navigation: the
// options under a search field in the bar, and a done button that hands the choice back
// and returns (the back button returns without it). Handed no options, it asks for them
// as it opens (when the field has a data-feed configuration) and reads the reply on a
// worker; the search then filters what it holds and never asks again. A reply without
// options shows the "no options" page, a failure the failure's page, each with a button
// that asks again with the text in the search field. Options without an id are listed but
// cannot be chosen. A kind says how its options are read and how they are chosen.
//
// A kind may ask the site as the user types instead: every search then asks again with
// its text (the add-on filters), the reply's options are held and shown 20 rows at a time
// (the next 20 when the last row comes into view), and a pull asks again; a failed pull
// keeps the rows.
//
// A kind may page on the site instead (its option tables): no search, each next page is
// asked with its start when the last row comes into view, one at a time, and appended; a
// pull empties the rows and asks for the first page again, and a page still on its way
// from before it is dropped. A failed next page keeps paging on: reaching the end asks for
// it again.
class NFeedChoicePopUp : public OptionListSheet {
    Q_OBJECT
public:
    using Options = QList<NFeedSelectDataHolder>;

    static constexpr int indicatorSide = 60;

    ~NFeedChoicePopUp() override;

    static constexpr int pageRows = 20;

    // Every option, in the reply's order, and those the search found. A list that asks as
    // the user types shows the first rows of allTableArrayValues in tableValue.
    Options tableValue;
    Options allTableArrayValues;
    Options searchResultContent;
    // The text the search field reported last; none while it is empty.
    std::optional<QString> searchItemString;
    // The field's identifiers ("fieldId", "projectId", "requestTypeId", "nFeedData").
    platform::Json data;
    QString fieldId;
    platform::Json nFeedData = platform::Json::object();
    QString widgetType;
    NFeedRestApi nFeedApi;
    // Paging on the site: the start the next query sends, whether the site has more, and
    // the column titles of its replies.
    int startIndex = 0;
    bool hasNext = false;
    QStringList columnNames;

    CommonErrors *errorsInCommon() const { return errorsInCommon_; }
    platform::RefreshControl *refreshControl() const { return refreshControl_; }
    platform::LoadMoreFooter *loadMoreFooter() const { return loadMoreFooter_; }
    platform::ActivityIndicator *activityIndicatorView() const { return activityIndicatorView_; }
    platform::BarButtonItem *addButton() const { return addButton_; }
    bool isLoading() const;

    // The options the list shows now.
    const Options &shown() const { return searchActive ? searchResultContent : tableValue; }

    // Asks for the options with the text in the search field (a pull when refreshing).
    void loadOptions(bool isRefresh = false);
    // The next rows of those held, while there are more.
    void showNextPage();
    // The next page asked of the site, for a kind that pages there.
    void loadNextPage();
    // What the search field reports: the options whose text holds it, whatever the case.
    void search(const std::optional<QString> &text);
    // The done button: the choice goes back to the field, and the screen returns.
    void selectItemTapped();

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

    // The texts the search looks in, folded: an option's plain label, else its label's HTML
    // read as a page reads it (the text it shows, never its markup). Free of widgets, for a
    // worker.
    static QStringList searchKeys(const Options &options);

signals:
    // A load ended: its options (or its page) are shown.
    void loadFinished();

protected:
    // json: the field's identifiers and its data-feed configuration.
    NFeedChoicePopUp(const QString &name, Choice choice, const Options &options, const platform::Json &json,
                     QObject *parent, bool searchField = true);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void searched(const std::optional<QString> &text) override;
    bool choosable(const platform::IndexPath &indexPath) const override;
    bool isChosen(const platform::IndexPath &indexPath) const override;

    struct Request {
        RestPromise reply;
        NFeedOptionPage (*read)(const platform::Json &reply);
    };
    // The site's option query for this list (a kind on a cloud site may ask elsewhere).
    virtual Request requestOptions();
    // The project the site's query names.
    virtual std::optional<QString> projectKey() const = 0;
    // A newest reply with options, on the main thread: the kind stores them and its choice.
    virtual void applyOptions(const NFeedOptionPage &page) = 0;
    // Whether the option stands in the choice now.
    virtual bool isChosenOption(const NFeedSelectDataHolder &option) const = 0;
    // Done: the choice to the field.
    virtual void handBack() = 0;
    // The cell of a row, filled, before it is shown: a kind sets its text tap.
    virtual void prepareCell(NFeedTextViewTableViewCell *cell, int row) { (void)cell, (void)row; }
    virtual bool isMultiple() const = 0;
    // Whether a search asks the site with its text rather than filtering what is held.
    virtual bool asksAsItSearches() const { return false; }
    // Whether the site pages the options (no search; see above).
    virtual bool pagesOnSite() const { return false; }
    // A next page's options, for a kind that pages on the site: the kind appends them.
    virtual void appendOptions(const NFeedOptionPage &page) { (void)page; }
    // Shows a row's mark without reloading the list.
    virtual void showChecked(const platform::IndexPath &indexPath, bool checked);

    // An option of a reply as this list shows it: plain unless the kind renders its label.
    static NFeedSelectDataHolder listed(NFeedSelectDataHolder option, bool rendered);
    // The option of a row of the list as shown now.
    const NFeedSelectDataHolder &item(int row) const { return shown().at(row); }
    static bool sameOption(const NFeedSelectDataHolder &a, const NFeedSelectDataHolder &b);

private:
    struct Read {
        NFeedOptionPage page;
        QStringList keys;
    };
    void settle(quint64 load, const Read &read);
    void fail(quint64 load, const HttpErrorHandler &error);
    void endLoad();
    void settleNextPage(quint64 load, const NFeedOptionPage &page);
    void readPaging(const NFeedOptionPage &page, bool firstPage);
    // A list that asks as the user types holds what the kind read and shows its first page.
    void holdAndShowFirstPage();

    CommonErrors *errorsInCommon_;
    // The bar lets go of its title when another screen is on top; the list still owns it.
    QPointer<SearchView> title_;
    platform::ActivityIndicator *activityIndicatorView_ = nullptr;
    platform::BarButtonItem *addButton_ = nullptr;
    platform::RefreshControl *refreshControl_ = nullptr;
    platform::LoadMoreFooter *loadMoreFooter_ = nullptr;
    bool refreshing_ = false;
    // What a pull took off the table, given back when the pull fails: a failed pull takes
    // back nothing the user was looking at or paging through.
    struct BeforePull {
        Options rows;
        QStringList columnNames;
        int startIndex = 0;
        bool hasNext = false;
    };
    std::optional<BeforePull> beforePull_;
    // The folded search texts of tableValue, in order (made when first searched, or with the
    // reply on the worker).
    QStringList keys_;
    quint64 pending_ = 0;
    quint64 nextPending_ = 0;
};
