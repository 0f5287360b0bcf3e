#include "PeoplePickerFixture.h"

#include "FakeSite.h"

#include <QPushButton>

#include <string>
#include <vector>

// The people list's search, which answers in one page: each way it is asked for (the page of
// the list as it opens, a text's page, an empty answer, a failed page's button, a new text
// while the page of the one before is on its way) asks the site for the text on screen, and
// the list shows the answer to the newest ask.
namespace {

using testsite::Reply;

const char *kPeopleSearchPagesField = R"({"fieldId":"customfield_5","label":"Watchers","projectId":"10000","fieldConfigId":"10100"})";

enum class PeopleSearchWay { Opening, AText, EmptyAnswer, FailedThenItsButton, NewTextDuringThePage };

struct PeopleSearchCase {
    const char *name;
    PeopleSearchWay way;
    // The text each search asked for, in order.
    std::vector<std::string> asked;
    QStringList shown;
};

void PrintTo(const PeopleSearchCase &c, std::ostream *out) { *out << c.name; }

const QStringList kPeopleSearchEveryone = {QStringLiteral("John Smith"), QStringLiteral("Jane Smithers"), QStringLiteral("R&D Lab = Team"),
                                           QStringLiteral("C++ Guild")};

const std::vector<PeopleSearchCase> kPeopleSearchCases = {
    {"Opening", PeopleSearchWay::Opening, {""}, kPeopleSearchEveryone},
    {"AText", PeopleSearchWay::AText, {"", "jo"}, {QStringLiteral("John Smith")}},
    {"EmptyAnswer", PeopleSearchWay::EmptyAnswer, {"", "zz"}, {}},
    {"FailedThenItsButton", PeopleSearchWay::FailedThenItsButton, {"", "jo", "jo"}, {QStringLiteral("John Smith")}},
    {"NewTextDuringThePage", PeopleSearchWay::NewTextDuringThePage, {"", "jo", "jo+sm"}, {QStringLiteral("John Smith")}},
};

class PeopleSearchPagesSweep : public PeoplePickerFixture, public ::testing::WithParamInterface<PeopleSearchCase> {
protected:
    // A list opened on its own alert, as the fields open it.
    UserPickerPopUp *open()
    {
        auto *alert = new platform::AlertController(QString(), text("selectOption"), platform::AlertController::Style::ActionSheet);
        UserPickerPopUp::setUserPickerPopUp(alert, parse(kPeopleSearchPagesField), {}, [](const std::optional<UserPicker::Records> &) {});
        alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
        window->rootViewController()->present(alert, false);
        return listOfTopAlert();
    }
    // The text typed, then the pause the search field waits for.
    void search(UserPickerPopUp *list, const QString &typed, bool wait = true)
    {
        type(list, typed);
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
        if (wait)
            ASSERT_TRUE(settle(list));
    }
    // What each search asked for, read off the query the site received.
    std::vector<std::string> askedTexts() const
    {
        std::vector<std::string> texts;
        for (const auto &request : site.requestsTo(kUserSearch)) {
            const std::string &query = request.query;
            const std::size_t from = query.find("query=");
            const std::size_t to = from == std::string::npos ? from : query.find('&', from);
            texts.push_back(from == std::string::npos ? "<none>" : query.substr(from + 6, to - from - 6));
        }
        return texts;
    }
};

} // namespace

TEST_P(PeopleSearchPagesSweep, EachAskNamesTheTextOnScreenAndTheNewestAnswerIsShown)
{
    const PeopleSearchCase &c = GetParam();
    UserPickerPopUp *list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settle(list));
    switch (c.way) {
    case PeopleSearchWay::Opening:
        break;
    case PeopleSearchWay::AText:
        search(list, QStringLiteral("jo"));
        break;
    case PeopleSearchWay::EmptyAnswer:
        site.script("GET", kUserSearch, Reply::json("[]"), 1);
        search(list, QStringLiteral("zz"));
        break;
    case PeopleSearchWay::FailedThenItsButton: {
        site.script("GET", kUserSearch, Reply::json(R"({"errorMessage":"boom"})", 500), 1);
        search(list, QStringLiteral("jo"));
        ASSERT_EQ(list->failureText(), QStringLiteral("boom"));
        QPushButton *again = nullptr;
        for (QPushButton *button : list->view()->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == text("tapAgain"))
                again = button;
        ASSERT_TRUE(again) << "the failed page offers its button";
        ASSERT_TRUE(UiDriver::click(again));
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kUserSearch).size() == 3u; }, 5000));
        ASSERT_TRUE(settle(list));
        break;
    }
    case PeopleSearchWay::NewTextDuringThePage:
        // The answer to "jo" leaves only after the one to "jo sm".
        site.script("GET", kUserSearch, Reply::json(R"([{"id":"old","displayName":"Old answer"}])").withDelay(600), 1);
        search(list, QStringLiteral("jo"), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kUserSearch).size() == 2u; }, 3000));
        search(list, QStringLiteral(" sm"));
        QTest::qWait(900);
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(askedTexts(), c.asked);
    EXPECT_EQ(shownNames(list), c.shown);
    EXPECT_FALSE(list->isSearching());
    EXPECT_TRUE(list->failureText().isEmpty()) << list->failureText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfAsking, PeopleSearchPagesSweep, ::testing::ValuesIn(kPeopleSearchCases),
                         [](const ::testing::TestParamInfo<PeopleSearchCase> &info) { return std::string(info.param.name); });
