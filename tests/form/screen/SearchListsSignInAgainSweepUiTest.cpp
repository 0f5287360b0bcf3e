#include "CreateScreenFixture.h"

#include "details/Details.h"
#include "details/SharedWithActionSheet.h"
#include "form/fields/FieldWidget.h"
#include "form/fields/datafeed/NFeedChoicePopUp.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/ui/EmptyStatePage.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalSearchResults.h"
#include "portals/Portals.h"
#include "session/ReloginCredentials.h"
#include "ui/AttachmentPopUp.h"
#include "ui/OptionListSheet.h"
#include "ui/SearchFailureLine.h"
#include "ui/SearchView.h"

#include <QPushButton>

namespace {

using testsite::Reply;

// Every list of the demo's forms that searches the site as the user types, a search of it
// refused for an ended session, and every way the silent sign-in that follows can end: the
// list shows what the site found, or says why in its own words with a way to ask again, and
// no question of the keyring's is left waiting behind the list's sheet. Never an empty list
// without a word and without a spinner.
struct SearchList {
    const char *name;
    const char *portal;
    // A field of the form of this request type; none: the request's sharing list, opened
    // from the actions of the request fieldId names, or without one either the help
    // centre's search on the home tab.
    const char *requestType;
    const char *fieldId;
    // Typed into the list's search; the refused search is that text less its last letter.
    const char *typed;
};

const SearchList kSearchLists[] = {
    {"OnePerson", "1", "14", "customfield_10043", "jo"},
    {"SeveralPeople", "1", "14", "customfield_10042", "jo"},
    {"TheRequester", "1", "14", "reporter", "jo"},
    {"OneAssetByAutocomplete", "1", "14", "customfield_10044", "th"},
    {"SeveralAssetsByAutocomplete", "1", "14", "customfield_10045", "th"},
    {"OneAssetByTheAddOnsSearch", "1", "41", "customfield_10060", "of"},
    {"AssetsUnderTheChosenAsset", "1", "41", "customfield_10061", "la"},
    {"SeveralAssetsByTheAddOnsServiceDeskSearch", "1", "41", "customfield_10062", "jo"},
    {"Labels", "3", "32", "labels", "me"},
    {"OneDataFeedItemAsTyped", "3", "66", "customfield_10320", "ly"},
    {"SeveralDataFeedItemsAsTyped", "3", "66", "customfield_10321", "en"},
    {"PeopleToShareARequestWith", "1", nullptr, "DESK-1", "ra"},
    {"TheHelpCentresSearch", "", nullptr, nullptr, "vpn"},
};

enum class SignInEnd { SignedIn, Refused, KeyringLocked, KeyringPromptCancelled };

const char *nameOf(SignInEnd end)
{
    switch (end) {
    case SignInEnd::SignedIn: return "SignedIn";
    case SignInEnd::Refused: return "Refused";
    case SignInEnd::KeyringLocked: return "KeyringLocked";
    case SignInEnd::KeyringPromptCancelled: return "KeyringPromptCancelled";
    }
    return "";
}

void PrintTo(const SearchList &list, std::ostream *os) { *os << list.name; }
void PrintTo(SignInEnd end, std::ostream *os) { *os << nameOf(end); }

class SearchListsSignInAgainSweepUiTest : public CreateScreenFixture,
                                          public ::testing::WithParamInterface<std::tuple<SearchList, SignInEnd>> {
protected:
    using List = platform::ViewController;

    static bool isSearchList(List *list)
    {
        return qobject_cast<OptionListSheet *>(list) || qobject_cast<SharedWithActionSheet *>(list)
               || qobject_cast<PortalSearchResults *>(list);
    }

    // The list shown now: on its sheet, or pushed on the form's navigation.
    List *shownList() const
    {
        if (helpCentre_)
            return helpCentre_->searchResultsController();
        if (platform::AlertController *sheet = alert())
            if (isSearchList(sheet->contentViewController()))
                return sheet->contentViewController();
        List *top = navigation ? navigation->topViewController() : nullptr;
        return top && isSearchList(top) ? top : nullptr;
    }

    static platform::TableView *tableOf(List *list)
    {
        if (auto *options = qobject_cast<OptionListSheet *>(list))
            return options->tableView();
        if (auto *sharing = qobject_cast<SharedWithActionSheet *>(list))
            return sharing->tableView();
        if (auto *results = qobject_cast<PortalSearchResults *>(list))
            return results->tableView;
        return nullptr;
    }

    QLineEdit *searchBarOf(List *list) const
    {
        if (helpCentre_)
            return helpCentre_->searchBar();
        SearchView *search = nullptr;
        if (auto *options = qobject_cast<OptionListSheet *>(list))
            search = options->searchView();
        if (auto *sharing = qobject_cast<SharedWithActionSheet *>(list))
            search = sharing->searchView();
        return search ? search->searchBar() : nullptr;
    }

    static bool busy(List *list)
    {
        if (auto *feed = qobject_cast<NFeedChoicePopUp *>(list); feed && feed->isLoading())
            return true;
        for (platform::ActivityIndicator *spinner : list->view()->findChildren<platform::ActivityIndicator *>())
            if (spinner->isAnimating())
                return true;
        return false;
    }

    static platform::EmptyStatePage *shownPage(List *list)
    {
        platform::EmptyStatePage *page = platform::EmptyStatePage::of(tableOf(list));
        return page && page->isVisible() ? page : nullptr;
    }

    static SearchFailureLine *shownLine(List *list)
    {
        for (SearchFailureLine *line : list->view()->findChildren<SearchFailureLine *>())
            if (line->isVisible())
                return line;
        return nullptr;
    }

    // The words the list shows in place of rows: its line, or its page's title and detail.
    static QString saidWhy(List *list)
    {
        if (SearchFailureLine *line = shownLine(list))
            return line->line()->text();
        if (platform::EmptyStatePage *page = shownPage(list))
            return (page->title() + u' ' + page->detail()).trimmed();
        return {};
    }

    static int rowCount(List *list)
    {
        int rows = 0;
        for (int section = 0; section < tableOf(list)->numberOfSections(); ++section)
            rows += tableOf(list)->numberOfRows(section);
        return rows;
    }

    static bool showsRows(List *list)
    {
        return !shownPage(list) && !shownLine(list) && rowCount(list) > 0;
    }

    // What the user reads of the list, for a failing row.
    static std::string describe(List *list)
    {
        if (!list)
            return "no list on screen";
        return "rows " + std::to_string(rowCount(list)) + ", words \""
               + saidWhy(list).toStdString() + "\", " + (busy(list) ? "spinning" : "still");
    }

    // Types into the list's search field and lets its pause pass.
    void typeAndPause(List *list, const std::function<void(QLineEdit *)> &keys)
    {
        keys(searchBarOf(list));
        // The longest pause any of the lists waits for.
        services->clock().advance(std::max(SearchView::debounceMs, PortalSearchResults::debounceMs));
        QCoreApplication::processEvents();
    }

    // A notice over the list (the sign-in's own words for a refused password) is read and
    // closed, as a user does before looking at the list again.
    void closeNoticesOver(platform::AlertController *sheet)
    {
        for (int i = 0; i < 3; ++i) {
            platform::AlertController *top = alert();
            if (!top || top == sheet || !top->action(text("ok")))
                return;
            top->triggerAction(text("ok"));
            QTest::qWaitFor([&] { return alert() != top; }, 2000);
        }
    }

    void setEnd(SignInEnd end)
    {
        services->keychain().setFailure(std::nullopt);
        ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromLatin1(kUser),
                                                      end == SignInEnd::Refused ? QStringLiteral("not the password")
                                                                                : QString::fromLatin1(kPassword))));
        if (end == SignInEnd::KeyringLocked)
            services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
        if (end == SignInEnd::KeyringPromptCancelled)
            services->keychain().setFailure(platform::KeychainError::Code::Other);
    }

    std::vector<testsite::RecordedRequest> signIns() const { return site.requestsTo(kLogin); }

    PortalSearchController *helpCentre_ = nullptr;

    // The form of the row's request type, its field scrolled to and tapped open.
    void openFormField(const QString &fieldId)
    {
        requestType = QString::fromLatin1(std::get<0>(GetParam()).requestType);
        CreateFields *screen = open();
        countBuilds(screen);
        ASSERT_TRUE(waitBuilt(screen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000));
        const int index = int(rowIds(screen).indexOf(fieldId));
        ASSERT_GE(index, 0) << "the form has the field";
        screen->scrollView->scrollToRow({0, index}, platform::TableView::ScrollPosition::Middle);
        QCoreApplication::processEvents();
        auto *row = UiDriver::findByName<FieldWidget>(screen->scrollView->viewport(), fieldId);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    }

    // The home tab, loaded, whose search field searches the whole site.
    void openHelpCentre()
    {
        platform::ViewController *tab = app->screens().instantiate(QStringLiteral("homeTab"));
        ASSERT_NE(tab, nullptr);
        window->setRootViewController(tab);
        auto *stack = qobject_cast<platform::NavigationController *>(tab);
        auto *portals = stack ? qobject_cast<Portals *>(stack->viewControllers().value(0)) : nullptr;
        ASSERT_NE(portals, nullptr);
        int loads = 0;
        QObject::connect(portals, &Portals::loadFinished, &context, [&loads] { ++loads; });
        services->clock().advance(Portals::firstLoadDelayMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 10000));
        helpCentre_ = portals->searchController;
        ASSERT_NE(helpCentre_, nullptr);
    }

    // The request's screen, its actions opened from the bar and "Share" chosen.
    void openRequestSharing(const QString &key)
    {
        auto *details = new Details;
        details->issueKey = key;
        details->issueId = key;
        details->portalId = portal;
        navigation = new platform::NavigationController(details);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return details->modelArray.size() > 2 && !details->activityIndicatorView->isAnimating(); }, 10000));
        QAbstractButton *actions = nullptr;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == text("requestActions"))
                actions = button;
        ASSERT_TRUE(actions && UiDriver::click(actions));
        AttachmentPopUp *menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() && (menu = qobject_cast<AttachmentPopUp *>(alert()->contentViewController())); }, 5000));
        int share = -1;
        for (int r = 0; r < menu->tableView()->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(menu->tableView()->cellForRow({0, r})))
                if (cell->textLabel()->text() == u"Share"_qs)
                    share = r;
        ASSERT_GE(share, 0) << "the request offers Share";
        ASSERT_TRUE(UiDriver::click(menu->tableView()->cellForRow({0, share})));
    }
};

TEST_P(SearchListsSignInAgainSweepUiTest, TheListShowsWhatTheSiteFoundOrSaysWhyWithAWayToAskAgain)
{
    const auto &[searchList, end] = GetParam();
    portal = QString::fromLatin1(searchList.portal);
    const QString fieldId = QString::fromLatin1(searchList.fieldId ? searchList.fieldId : "");
    if (searchList.requestType)
        openFormField(fieldId);
    else if (searchList.fieldId)
        openRequestSharing(fieldId);
    else
        openHelpCentre();
    if (HasFatalFailure())
        return;
    List *list = nullptr;
    // The help centre's results show once something is typed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (list = shownList()) && (helpCentre_ || (tableOf(list) && tableOf(list)->isVisible())); }, 10000));
    QPointer<List> kept(list);
    platform::AlertController *sheet = alert() && alert()->contentViewController() == list ? alert() : nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(list); }, 10000));
    site.clearRequests();
    typeAndPause(list, [&](QLineEdit *bar) { UiDriver::type(bar, QString::fromLatin1(searchList.typed)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(list); }, 10000));
    ASSERT_TRUE(showsRows(list)) << describe(list);
    std::set<std::pair<std::string, std::string>> searched;
    // Only the calls that carry the text: a load of the screen behind the list that happens to
    // come meanwhile (the home tab's own) is no part of the search, and is not asked again.
    const std::string typed = searchList.typed;
    for (const testsite::RecordedRequest &r : site.requests())
        if (r.path.find("avatar") == std::string::npos && r.path.find("/secure/") == std::string::npos
            && (r.query.find(typed) != std::string::npos || r.body.find(typed) != std::string::npos))
            searched.insert({r.method, r.path});
    ASSERT_FALSE(searched.empty()) << "the text searched the site";
    // Every call of the next search is refused (the help centre asks two at once).
    const auto askedOfEach = [&](std::size_t times) {
        for (const auto &[method, path] : searched)
            if (site.requestsTo(path).size() != times)
                return false;
        return true;
    };

    // The next search is refused for an ended session; the sign-in again ends as the row says.
    setEnd(end);
    if (HasFatalFailure())
        return;
    for (const auto &[method, path] : searched)
        site.script(method, path, Reply::empty(401), 1);
    site.clearRequests();
    typeAndPause(list, [](QLineEdit *bar) { QTest::keyClick(bar, Qt::Key_Backspace); });
    const bool settledEnd = QTest::qWaitFor(
        [&] { return kept && !busy(list) && (showsRows(list) || !saidWhy(list).isEmpty()) && !site.requestsTo(searched.begin()->second).empty(); },
        10000);
    QTest::qWait(50);
    closeNoticesOver(sheet);
    ASSERT_TRUE(kept) << "the list stays open";
    EXPECT_TRUE(settledEnd) << describe(list);
    EXPECT_FALSE(busy(list)) << "no spinner left turning";
    EXPECT_EQ(signIns().size(), end == SignInEnd::SignedIn || end == SignInEnd::Refused ? 1u : 0u) << "sign-ins on the site";

    if (end == SignInEnd::SignedIn) {
        EXPECT_TRUE(showsRows(list)) << describe(list);
        std::string asked;
        for (const auto &[method, path] : searched)
            asked += " " + method + " " + path + " x" + std::to_string(site.requestsTo(path).size());
        EXPECT_TRUE(askedOfEach(2)) << "the refused search is asked again:" << asked;
    } else {
        const QString expected = end == SignInEnd::Refused ? text("unAuthorizedError") : text("keychainUnavailable");
        const QString said = saidWhy(list);
        EXPECT_TRUE(said.contains(expected) || (end == SignInEnd::Refused && said.contains(text("authorizationTitle"))))
            << describe(list);
        EXPECT_TRUE(rowCount(list) == 0 || shownPage(list)) << "no rows of the text before";

        // Once the cause is gone, the list's own button asks again and the site's rows show.
        setEnd(SignInEnd::SignedIn);
        QAbstractButton *again = nullptr;
        if (SearchFailureLine *line = shownLine(list))
            again = line->retryButton();
        else if (platform::EmptyStatePage *page = shownPage(list))
            again = page->button();
        ASSERT_TRUE(again && again->isVisible()) << "a way to ask again: " << describe(list);
        ASSERT_TRUE(UiDriver::click(again));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !busy(list) && showsRows(list); }, 10000)) << describe(list);
    }

    // Leaving the list leaves nothing of its search waiting to be asked.
    if (sheet) {
        ASSERT_EQ(alert(), sheet);
        ASSERT_TRUE(sheet->triggerAction(text("cancel")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }, 3000));
        QTest::qWait(100);
        EXPECT_EQ(alert(), nullptr) << "a question waited behind the list: " << (alert() ? alert()->alertTitle().toStdString() : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryListAndEnd, SearchListsSignInAgainSweepUiTest,
    ::testing::Combine(::testing::ValuesIn(kSearchLists),
                       ::testing::Values(SignInEnd::SignedIn, SignInEnd::Refused, SignInEnd::KeyringLocked,
                                         SignInEnd::KeyringPromptCancelled)),
    [](const ::testing::TestParamInfo<std::tuple<SearchList, SignInEnd>> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
    });

} // namespace
