/*
 * Runs the choice list of a data-feed field: it asks for options, reads the replies on a worker
 * thread, and shows, filters and pages the rows. It works in one of three ways: the site pages the
 * rows, the add-on filters as the user types and the reply is shown a page at a time, or the whole
 * reply is held and filtered here. First loads go through loadOptions to settle or fail, next
 * pages through loadNextPage to settleNextPage. pending_ and nextPending_ name the load whose
 * answer still counts, with 0 for none. Subclasses keep the choice itself.
 */
#include "form/fields/datafeed/NFeedChoicePopUp.h"

#include "platform/core/LoadTickets.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"
#include "platform/core/HtmlDocument.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "session/CommonErrors.h"
#include "session/EmptyStateApp.h"
#include "site/Bundle.h"
#include "site/CommonLinks.h"
#include "site/HttpErrorHandler.h"
#include "ui/SearchView.h"

#include <QFutureWatcher>
#include <QLineEdit>
#include <utility>
#include <QtConcurrent/QtConcurrentRun>

using platform::Json;

namespace {

constexpr int kNFeedChoicePopUpSearchHeight = 40;
constexpr int kDoneSide = 30;

// Gives the text without its tags, so that a search cannot match markup. HTML that does not parse,
// or has no body, gives an empty string.
QString plainTextOf(const QString &html)
{
    const std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parseFragment(html.toUtf8());
    if (!document)
        return {};
    const QList<platform::HtmlDocument::Element> body = document->elements(QStringLiteral("body"));
    return body.isEmpty() ? QString() : body.first().textContent();
}

} // namespace

NFeedChoicePopUp::NFeedChoicePopUp(const QString &name, Choice choice, const Options &options, const Json &json,
                                   QObject *parent, bool searchField)
    : OptionListSheet(Look{name, choice, Search::AfterPause, kNFeedChoicePopUpSearchHeight, true, false, searchField, searchField},
                      parent),
      tableValue(options), data(json.isObject() ? json : Json::array()),
      fieldId(json["fieldId"].string().value_or(QString())), errorsInCommon_(new CommonErrors(this))
{
    // Without a data-feed block of its own the list keeps the default nFeedData. JSON that is not
    // an object leaves data an array, which viewDidLoad takes as a reason not to load.
    if (json["nFeedData"].isObject())
        nFeedData = json["nFeedData"];
    widgetType = nFeedData["widgetConfiguration"]["widgetType"].stringValue();
    setTitle(json["label"].stringValue());
}

// The search view is deleted here only while it has no parent; once it has one, Qt deletes it with
// that parent.
NFeedChoicePopUp::~NFeedChoicePopUp()
{
    if (title_ && !title_->parent())
        delete title_.data();
}

bool NFeedChoicePopUp::isLoading() const { return pending_ != 0 || nextPending_ != 0; }

void NFeedChoicePopUp::viewDidLoad()
{
    OptionListSheet::viewDidLoad();
    title_ = searchView();
    platform::TableView *table = tableView();
    table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    table->setMinimumHeight(0);

    addButton_ = new platform::BarButtonItem(
        platform::IconGlyphs::icon(QStringLiteral("done"), QSize(kDoneSide, kDoneSide),
                                   platform::NamedColors::color(QStringLiteral("SecondaryColor"))),
        [this] { selectItemTapped(); }, this);
    addButton_->setAccessibleName(Bundle::localized(QStringLiteral("done")));
    navigationItem()->setRightBarButtonItem(addButton_);

    activityIndicatorView_ = new platform::ActivityIndicator(table);
    activityIndicatorView_->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView_->setIndicatorSize(indicatorSide);
    activityIndicatorView_->setCentred(true);
    activityIndicatorView_->setHidesWhenStopped(true);
    activityIndicatorView_->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));

    // Only lists that load in pages or ask as the user types get pull-to-refresh and the footer.
    // In the third kind both pointers stay unset, which is why the shared methods test them.
    if (asksAsItSearches() || pagesOnSite()) {
        refreshControl_ = new platform::RefreshControl(table);
        // A next page on its way gives way to a pull; a first page does not.
        refreshControl_->ignorePullsWhile([this] { return pending_ != 0; });
        connect(refreshControl_, &platform::RefreshControl::valueChanged, this, [this] { loadOptions(true); });
        loadMoreFooter_ = new platform::LoadMoreFooter(table);
        connect(loadMoreFooter_, &platform::LoadMoreFooter::loadMoreRequested, this,
                pagesOnSite() ? &NFeedChoicePopUp::loadNextPage : &NFeedChoicePopUp::showNextPage);
        if (pagesOnSite()) {
            // Rows handed over are the site's first page.
            startIndex = hasNext && !tableValue.isEmpty() ? pageRows : 0;
            loadMoreFooter_->setHasMore(hasNext && !tableValue.isEmpty());
            reload();
        } else if (!tableValue.isEmpty()) {
            // Rows handed over at the start are treated like a full reply: held whole and shown a
            // page at a time.
            holdAndShowFirstPage();
        }
    }
    // Asks only when there is something to ask with and no rows were handed over, so a list opened
    // with options does not fetch them again.
    if (data.isObject() && nFeedData.size() > 0 && tableValue.isEmpty())
        loadOptions();
}

// When the add-on filters, each search is a new load with the text as user input; otherwise the
// rows already held are filtered without a request.
void NFeedChoicePopUp::searched(const std::optional<QString> &text)
{
    if (!asksAsItSearches()) {
        search(text);
        return;
    }
    // The add-on filters: the choice stays, and rows found again show it.
    searchItemString = text;
    loadOptions();
}

// Expects tableValue to hold the whole reply and turns it into the visible part of
// allTableArrayValues. A second call without a new reply would take the first page for the whole
// and lose the rest.
void NFeedChoicePopUp::holdAndShowFirstPage()
{
    allTableArrayValues = tableValue;
    tableValue = allTableArrayValues.mid(0, pageRows);
    if (loadMoreFooter_) {
        loadMoreFooter_->endLoading();
        loadMoreFooter_->setHasMore(tableValue.size() < allTableArrayValues.size());
    }
    reload();
}

void NFeedChoicePopUp::showNextPage()
{
    // The rows shown so far are the first rows of the held list, so their count is also where the
    // next page starts. If pageRows were 20, 45 held options would show as 20, then 40, then 45
    // rows, and the footer would then stop offering more.
    const qsizetype from = tableValue.size();
    const Options next = allTableArrayValues.mid(from, pageRows);
    if (!next.isEmpty()) {
        tableValue.append(next);
        QList<platform::IndexPath> rows;
        for (qsizetype row = from; row < tableValue.size(); ++row)
            rows.append({0, int(row)});
        tableView()->insertRows(rows);
    }
    if (loadMoreFooter_) {
        loadMoreFooter_->endLoading();
        loadMoreFooter_->setHasMore(tableValue.size() < allTableArrayValues.size());
    }
}

void NFeedChoicePopUp::viewDidAppear(bool animated)
{
    OptionListSheet::viewDidAppear(animated);
    // The keyboard opens with the list: typing filters at once.
    if (searchView())
        searchView()->searchBar()->setFocus(Qt::OtherFocusReason);
}

// Sends the paging position and search text as they stand now, so callers must set both first. The
// reader is returned with the reply because a worker thread applies it later.
NFeedChoicePopUp::Request NFeedChoicePopUp::requestOptions()
{
    NFeedOptionQuery::Input input;
    input.fieldId = fieldId;
    input.projectKey = projectKey();
    input.requestTypeId = data["requestTypeId"].string();
    input.values = nFeedData["nFeedFieldsValues"];
    input.directParentIds = nFeedData["directParentIds"];
    input.userInput = searchItemString.value_or(QString());
    input.startIndex = startIndex;
    const auto caller = pagesOnSite()        ? NFeedOptionQuery::Caller::PagedTable
                        : asksAsItSearches() ? NFeedOptionQuery::Caller::AutoCompleteList
                                             : NFeedOptionQuery::Caller::ChoicePopUp;
    return {nFeedApi.nFeedOptionApi(this, NFeedOptionQuery::build(caller, input)), &NFeedOptionReply::readServer};
}

void NFeedChoicePopUp::loadOptions(bool isRefresh)
{
    // The indicator is made in viewDidLoad, so a call before the view exists does nothing.
    if (!activityIndicatorView_)
        return;
    // First pages and next pages share one lane of tickets: each number is a load's own.
    const quint64 load = platform::LoadTickets::of(this).take(QStringLiteral("options")).number();
    // Taking the newest number makes older loads stale. If load 5 is out when typing starts load
    // 6, the reply to 5 finds 6 here and is dropped.
    pending_ = load;
    refreshing_ = isRefresh;
    if (pagesOnSite()) {
        // What a failed pull gives back: the rows and where paging had got to, taken
        // before this load resets them.
        beforePull_.reset();
        if (isRefresh)
            beforePull_ = BeforePull{tableValue, columnNames, startIndex, hasNext};
        // Any next page still on its way belongs to the rows this load replaces.
        nextPending_ = 0;
        // Paging goes back to the start before requestOptions reads startIndex; otherwise a reload
        // would ask for a later page.
        startIndex = 0;
        hasNext = false;
        loadMoreFooter_->endLoading();
        loadMoreFooter_->setHasMore(false);
        if (isRefresh) {
            tableValue.clear();
            columnNames.clear();
            reload();
        }
    }
    // A pull shows only its own spinner, and any other load shows the one in the list.
    if (isRefresh && refreshControl_)
        refreshControl_->beginRefreshing();
    else
        activityIndicatorView_->startAnimating();
    const Request request = requestOptions();
    const auto read = request.read;
    request.reply
        .done(this,
              [this, load, read](const Json &reply) {
                  if (load != pending_)
                      return;
                  // The old rows go only once a current reply is here, so a slow search leaves
                  // them in view. The keys go with them because they match rows by index.
                  tableValue.clear();
                  allTableArrayValues.clear();
                  searchResultContent.clear();
                  keys_.clear();
                  reload();
                  // Reading a long reply would hold up the screen, so it runs on a worker that
                  // gets copies and touches no member. The watcher is a child of this object, so
                  // closing the list also drops the result. It is connected before the future is
                  // set so that a quick finish is not missed.
                  auto *watcher = new QFutureWatcher<Read>(this);
                  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, load] {
                      watcher->deleteLater();
                      settle(load, watcher->result());
                  });
                  watcher->setFuture(QtConcurrent::run([read, reply] {
                      Read result{read(reply), {}};
                      result.keys = searchKeys(result.page.options);
                      return result;
                  }));
              })
        .catchError(this, [this, load](const HttpErrorHandler &error) { fail(load, error); });
}

void NFeedChoicePopUp::settle(quint64 load, const Read &read)
{
    // Checked again because another load may have started while the worker was reading this reply.
    if (load != pending_)
        return;
    beforePull_.reset();
    endLoad();
    platform::TableView *table = tableView();
    // With no options listed the table gets an empty-state page whose action loads again; reload
    // then shows the rows cleared when the reply came.
    if (!read.page.listedAny) {
        errorsInCommon_->installPage(EmptyStateApp::nonFeedData, QStringLiteral("noRequests"), this, table,
                                     [this](bool) { loadOptions(); });
        reload();
        emit loadFinished();
        return;
    }
    platform::EmptyStatePage::detach(table);
    applyOptions(read.page);
    // The kinds part here. Site paging records where the next page starts, the as-you-type kind
    // splits the full reply that applyOptions has just put in tableValue, and the last kind goes
    // on to the local filter.
    if (pagesOnSite()) {
        readPaging(read.page, true);
        reload();
        emit loadFinished();
        return;
    }
    if (asksAsItSearches()) {
        holdAndShowFirstPage();
        emit loadFinished();
        return;
    }
    // The kind keeps the reply's options in their order, so their texts are the worker's.
    keys_ = read.keys.size() == tableValue.size() ? read.keys : QStringList();
    // Text typed before or during the load is applied to the new rows. If the worker's keys did
    // not fit the rows, keys_ is empty and search builds them again.
    search(searchItemString);
    emit loadFinished();
}

void NFeedChoicePopUp::fail(quint64 load, const HttpErrorHandler &error)
{
    if (load != pending_)
        return;
    // Read before endLoad, which clears refreshing_.
    const bool pulled = refreshing_;
    endLoad();
    // Only a site-paged pull cleared its rows and has something to put back. In the other kind of
    // pull the rows were never touched, so the error alone is shown.
    if (pulled) {
        // A pull that failed leaves the rows the user was looking at, where paging had
        // got to, and says why.
        if (std::optional<BeforePull> before = std::exchange(beforePull_, std::nullopt)) {
            tableValue = std::move(before->rows);
            columnNames = std::move(before->columnNames);
            startIndex = before->startIndex;
            hasNext = before->hasNext;
            loadMoreFooter_->setHasMore(hasNext);
            reload();
        }
        // A retry runs as a pull again, so a second failure also keeps the rows.
        errorsInCommon_->handleError(this, true, tableView(), error, activityIndicatorView_, [this](bool retry) {
            if (retry)
                loadOptions(true);
        });
        emit loadFinished();
        return;
    }
    // The options are gone with the connection; the page says why and offers to ask again.
    tableValue.clear();
    allTableArrayValues.clear();
    searchResultContent.clear();
    keys_.clear();
    errorsInCommon_->handleError(this, false, tableView(), error, activityIndicatorView_, [this](bool) { loadOptions(); });
    reload();
    emit loadFinished();
}

// Runs after a page has been accepted. If pageRows were 20, a first page with more to come moves
// startIndex from 0 to 20 and the next to 40; the last page leaves it there, and hasNext stops
// further requests.
void NFeedChoicePopUp::readPaging(const NFeedOptionPage &page, bool firstPage)
{
    hasNext = page.hasNext;
    if (hasNext)
        startIndex += pageRows;
    // Every page repeats the titles; the first page's stand for the table.
    if (firstPage || columnNames.isEmpty())
        columnNames = page.columnNames;
    loadMoreFooter_->endLoading();
    loadMoreFooter_->setHasMore(hasNext);
}

void NFeedChoicePopUp::loadNextPage()
{
    // One next page at a time: startIndex moves only when a page settles, so a second request made
    // before that would bring the same rows twice. A first load under way also blocks it, since it
    // replaces the rows the page would extend.
    if (!loadMoreFooter_ || !hasNext || nextPending_ != 0 || pending_ != 0) {
        // The footer has already begun loading when it asks, so it is stopped here unless a page
        // is really on its way.
        if (loadMoreFooter_ && nextPending_ == 0)
            loadMoreFooter_->endLoading();
        return;
    }
    const quint64 load = platform::LoadTickets::of(this).take(QStringLiteral("options")).number();
    nextPending_ = load;
    const Request request = requestOptions();
    const auto read = request.read;
    request.reply
        .done(this,
              [this, load, read](const Json &reply) {
                  // A reload in the meantime has set nextPending_ to 0, so a page meant for the
                  // old rows is dropped here or, if already being read, in settleNextPage.
                  if (load != nextPending_)
                      return;
                  auto *watcher = new QFutureWatcher<NFeedOptionPage>(this);
                  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, load] {
                      watcher->deleteLater();
                      settleNextPage(load, watcher->result());
                  });
                  watcher->setFuture(QtConcurrent::run([read, reply] { return read(reply); }));
              })
        .catchError(this, [this, load](const HttpErrorHandler &) {
            // startIndex and hasNext are left alone on failure, so the next attempt asks for the
            // same page.
            if (load != nextPending_)
                return;
            // The spinner stops; the page is asked again when the last row next shows.
            nextPending_ = 0;
            loadMoreFooter_->endLoading();
            emit loadFinished();
        });
}

void NFeedChoicePopUp::settleNextPage(quint64 load, const NFeedOptionPage &page)
{
    if (load != nextPending_)
        return;
    nextPending_ = 0;
    // The size before the append marks where the new rows begin. With 20 rows held and 5 added,
    // rows 20 to 24 are inserted and the rest of the table is not reloaded.
    const qsizetype from = tableValue.size();
    // The options join tableValue before the table hears of the rows, because numberOfRows and
    // cellForRow answer from it.
    appendOptions(page);
    if (tableValue.size() > from) {
        QList<platform::IndexPath> rows;
        for (qsizetype row = from; row < tableValue.size(); ++row)
            rows.append({0, int(row)});
        platform::TableView *table = tableView();
        table->insertRows(rows);
        // A row already chosen stands selected, so that one tap takes it out of the choice.
        for (const platform::IndexPath &indexPath : std::as_const(rows)) {
            if (isChosen(indexPath))
                table->selectRow(indexPath, false, platform::TableView::ScrollPosition::None);
        }
    }
    readPaging(page, false);
    emit loadFinished();
}

// Updates the tick in place without a reload. When no cell of this type comes back for the row
// nothing is done, as cellForRow sets the tick whenever it fills a cell.
void NFeedChoicePopUp::showChecked(const platform::IndexPath &indexPath, bool checked)
{
    if (auto *cell = qobject_cast<NFeedTextViewTableViewCell *>(tableView()->cellForRow(indexPath)))
        cell->setChecked(checked, isMultiple());
}

void NFeedChoicePopUp::endLoad()
{
    pending_ = 0;
    refreshing_ = false;
    activityIndicatorView_->stopAnimating();
    if (refreshControl_)
        refreshControl_->endRefreshing();
}

// Gives exactly one key for each option, in the same order, because search looks keys up by row
// index; an option without a label still gets an empty one. The label is picked in the order
// cellForRow uses, so "<b>Red</b>" as HTML is matched as "red". It runs on the worker thread too,
// so it must not touch members.
QStringList NFeedChoicePopUp::searchKeys(const Options &options)
{
    QStringList keys;
    keys.reserve(options.size());
    for (const NFeedSelectDataHolder &option : options) {
        if (option.singleLabel)
            keys.append(option.singleLabel->toCaseFolded());
        else if (option.labelHtml)
            keys.append(plainTextOf(*option.labelHtml).toCaseFolded());
        else if (option.attributedString)
            keys.append(option.attributedString->string().toCaseFolded());
        else
            keys.append(QString());
    }
    return keys;
}

void NFeedChoicePopUp::search(const std::optional<QString> &text)
{
    searchItemString = text;
    searchResultContent.clear();
    // No text at all turns the filter off and shows tableValue. Empty text keeps it on and lists
    // every option with a label, since each key contains an empty string.
    searchActive = text.has_value();
    if (searchActive) {
        // Only the count is compared, so code that swaps tableValue for as many other rows must
        // clear keys_ itself, or the search runs on the old texts.
        if (keys_.size() != tableValue.size())
            keys_ = searchKeys(tableValue);
        const QString needle = text->toCaseFolded();
        for (qsizetype i = 0; i < tableValue.size(); ++i) {
            const NFeedSelectDataHolder &option = tableValue.at(i);
            // An option with no label has nothing to match.
            const bool labelled = option.singleLabel || option.labelHtml || option.attributedString;
            if (labelled && keys_.at(i).contains(needle))
                searchResultContent.append(option);
        }
    }
    reload();
}

void NFeedChoicePopUp::selectItemTapped()
{
    // The choice is handed back before the screen is popped.
    handBack();
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

int NFeedChoicePopUp::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(shown().size());
}

QWidget *NFeedChoicePopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<NFeedTextViewTableViewCell *>(
        table->dequeueReusableCell(NFeedTextViewTableViewCell::cellIdentifier()));
    if (!cell)
        cell = new NFeedTextViewTableViewCell;
    // Taken by reference so that a label rendered below is stored in the list and not rendered
    // again the next time the row shows. Search results are copies, so a rendering made there
    // stays with the result list.
    Options &options = searchActive ? searchResultContent : tableValue;
    NFeedSelectDataHolder &option = options[indexPath.row];
    if (option.singleLabel) {
        cell->setPlainText(*option.singleLabel);
    } else if (option.attributedString || option.labelHtml) {
        // Rendered when first shown: a long list renders only the rows that are seen.
        if (!option.attributedString)
            option.attributedString = NFeedOptionLabel::linked(*option.labelHtml, CommonLinks(nFeedApi.entityInfo));
        cell->setOptionText(*option.attributedString);
    } else {
        cell->setPlainText(QString());
    }
    // Set for ticked and unticked rows alike, because a reused cell still carries the state of the
    // row it showed before.
    cell->setChecked(isChosenOption(option), isMultiple());
    prepareCell(cell, indexPath.row);
    return cell;
}

// Tests the bounds before reading the row. An option without an id is shown but cannot be chosen,
// since nothing could match it later.
bool NFeedChoicePopUp::choosable(const platform::IndexPath &indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < shown().size() && shown().at(indexPath.row).id.has_value();
}

bool NFeedChoicePopUp::isChosen(const platform::IndexPath &indexPath) const
{
    return choosable(indexPath) && isChosenOption(item(indexPath.row));
}

// Works on its own copy of the option. When labels are not rendered, the HTML text moves to
// singleLabel, which cellForRow checks first and shows as plain text; the column values in label
// are dropped.
NFeedSelectDataHolder NFeedChoicePopUp::listed(NFeedSelectDataHolder option, bool rendered)
{
    option.label.reset();
    if (!rendered)
        option.singleLabel = option.labelHtml;
    return option;
}

bool NFeedChoicePopUp::sameOption(const NFeedSelectDataHolder &a, const NFeedSelectDataHolder &b)
{
    // Two empty optionals compare equal, so without the first test all options lacking an id would
    // count as the same one.
    return a.id.has_value() && a.id == b.id;
}
