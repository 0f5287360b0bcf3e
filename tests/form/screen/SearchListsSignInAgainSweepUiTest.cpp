#include "CreateScreenFixture.h"

#include "form/fields/FieldWidget.h"
#include "form/fields/datafeed/NFeedChoicePopUp.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/ui/EmptyStatePage.h"
#include "session/ReloginCredentials.h"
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
    {"SeveralDataFeedItemsAsTyped", "3", "66", "customfield_10321", "en"},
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

class SearchListsSignInAgainSweepUiTest : public CreateScreenFixture,
                                          public ::testing::WithParamInterface<std::tuple<SearchList, SignInEnd>> {
protected:
    // The list shown now: on its sheet, or pushed on the form's navigation.
    OptionListSheet *shownList() const
    {
        if (platform::AlertController *sheet = alert())
            if (auto *list = qobject_cast<OptionListSheet *>(sheet->contentViewController()))
                return list;
        return navigation ? qobject_cast<OptionListSheet *>(navigation->topViewController()) : nullptr;
    }

    static bool busy(OptionListSheet *list)
    {
        if (auto *feed = qobject_cast<NFeedChoicePopUp *>(list); feed && feed->isLoading())
            return true;
        for (platform::ActivityIndicator *spinner : list->view()->findChildren<platform::ActivityIndicator *>())
            if (spinner->isAnimating())
                return true;
        return false;
    }

    static platform::EmptyStatePage *shownPage(OptionListSheet *list)
    {
        platform::EmptyStatePage *page = platform::EmptyStatePage::of(list->tableView());
        return page && page->isVisible() ? page : nullptr;
    }

    static SearchFailureLine *shownLine(OptionListSheet *list)
    {
        for (SearchFailureLine *line : list->view()->findChildren<SearchFailureLine *>())
            if (line->isVisible())
                return line;
        return nullptr;
    }

    // The words the list shows in place of rows: its line, or its page's title and detail.
    static QString saidWhy(OptionListSheet *list)
    {
        if (SearchFailureLine *line = shownLine(list))
            return line->line()->text();
        if (platform::EmptyStatePage *page = shownPage(list))
            return (page->title() + u' ' + page->detail()).trimmed();
        return {};
    }

    static bool showsRows(OptionListSheet *list)
    {
        return !shownPage(list) && !shownLine(list) && list->tableView()->numberOfRows(0) > 0;
    }

    // What the user reads of the list, for a failing row.
    static std::string describe(OptionListSheet *list)
    {
        if (!list)
            return "no list on screen";
        return "rows " + std::to_string(list->tableView()->numberOfRows(0)) + ", words \""
               + saidWhy(list).toStdString() + "\", " + (busy(list) ? "spinning" : "still");
    }

    // Types into the list's search field and lets its pause pass.
    void typeAndPause(OptionListSheet *list, const std::function<void(QLineEdit *)> &keys)
    {
        keys(list->searchView()->searchBar());
        services->clock().advance(SearchView::debounceMs);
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
};

TEST_P(SearchListsSignInAgainSweepUiTest, TheListShowsWhatTheSiteFoundOrSaysWhyWithAWayToAskAgain)
{
    const auto &[searchList, end] = GetParam();
    portal = QString::fromLatin1(searchList.portal);
    requestType = QString::fromLatin1(searchList.requestType);
    const QString fieldId = QString::fromLatin1(searchList.fieldId);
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

    // The list opens from its title, and the text typed finds something.
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    OptionListSheet *list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = shownList()) && list->tableView() && list->tableView()->isVisible(); }, 10000));
    QPointer<OptionListSheet> kept(list);
    platform::AlertController *sheet = alert() && alert()->contentViewController() == list ? alert() : nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(list); }, 10000));
    site.clearRequests();
    typeAndPause(list, [&](QLineEdit *bar) { UiDriver::type(bar, QString::fromLatin1(searchList.typed)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(list); }, 10000));
    ASSERT_TRUE(showsRows(list)) << describe(list);
    std::set<std::pair<std::string, std::string>> searched;
    for (const testsite::RecordedRequest &r : site.requests())
        if (r.path.find("avatar") == std::string::npos && r.path.find("/secure/") == std::string::npos)
            searched.insert({r.method, r.path});
    ASSERT_EQ(searched.size(), 1u) << "one search for the text";
    const auto [method, path] = *searched.begin();

    // The next search is refused for an ended session; the sign-in again ends as the row says.
    setEnd(end);
    if (HasFatalFailure())
        return;
    site.script(method, path, Reply::empty(401), 1);
    site.clearRequests();
    typeAndPause(list, [](QLineEdit *bar) { QTest::keyClick(bar, Qt::Key_Backspace); });
    const bool settledEnd = QTest::qWaitFor(
        [&] { return kept && !busy(list) && (showsRows(list) || !saidWhy(list).isEmpty()) && site.requestsTo(path).size() >= 1; },
        10000);
    QTest::qWait(50);
    closeNoticesOver(sheet);
    ASSERT_TRUE(kept) << "the list stays open";
    EXPECT_TRUE(settledEnd) << describe(list);
    EXPECT_FALSE(busy(list)) << "no spinner left turning";
    EXPECT_EQ(signIns().size(), end == SignInEnd::SignedIn || end == SignInEnd::Refused ? 1u : 0u) << "sign-ins on the site";

    if (end == SignInEnd::SignedIn) {
        EXPECT_TRUE(showsRows(list)) << describe(list);
        EXPECT_EQ(site.requestsTo(path).size(), 2u) << "the refused search is asked again";
    } else {
        const QString expected = end == SignInEnd::Refused ? text("unAuthorizedError") : text("keychainUnavailable");
        const QString said = saidWhy(list);
        EXPECT_TRUE(said.contains(expected) || (end == SignInEnd::Refused && said.contains(text("authorizationTitle"))))
            << describe(list);
        EXPECT_EQ(list->tableView()->numberOfRows(0) == 0 || shownPage(list), true) << "no rows of the text before";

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
