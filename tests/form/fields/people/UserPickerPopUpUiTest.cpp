#include "PeoplePickerFixture.h"

#include "AvatarRoutes.h"
#include "FakeSite.h"
#include "session/ReloginCredentials.h"

#include <QLabel>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

using platform::Json;
using testsite::RecordedRequest;
using testsite::Reply;

const char *kUsers = R"({"fieldId":"customfield_5","label":"Watchers","projectId":"10000","fieldConfigId":"10100"})";
const char *kAutocomplete = "/rest/servicedesk/cmdb/1/customer/portal/7/request/12/field/customfield_5/autocomplete";

class UserPickerPopUpUiTest : public PeoplePickerFixture {
protected:
    // A list opened on its own alert, as the fields open it.
    UserPickerPopUp *open(const char *fieldData, const UserPicker::Records &checked = {})
    {
        auto *alert = new platform::AlertController(QString(), text("selectOption"),
                                                    platform::AlertController::Style::ActionSheet);
        UserPickerPopUp::setUserPickerPopUp(alert, parse(fieldData), checked,
                                            [this](const std::optional<UserPicker::Records> &picked) {
                                                selected.append(picked.value_or(UserPicker::Records()));
                                            });
        alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
        window->rootViewController()->present(alert, false);
        return listOfTopAlert();
    }

    // The text typed, then the pause the search field waits for.
    void search(UserPickerPopUp *list, const QString &typed)
    {
        type(list, typed);
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
        ASSERT_TRUE(settle(list));
    }

    static UserPickerDataHolder user(const char *id)
    {
        UserPickerDataHolder u;
        u.Id = QString::fromUtf8(id);
        return u;
    }

    QList<UserPicker::Records> selected;
};

TEST_F(UserPickerPopUpUiTest, OpeningSearchesOnceAndTypingSearchesHalfASecondAfterTheLastKey)
{
    UserPickerPopUp *list = open(kUsers);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(searches(kUserSearch).size(), 1u);
    EXPECT_EQ(searches(kUserSearch).back().target,
              "/rest/servicedesk/1/customer/user-search?query=&fieldName=customfield_5&projectId=10000&fieldConfigId=10100");
    EXPECT_EQ(shownNames(list),
              (QStringList{u"John Smith"_qs, u"Jane Smithers"_qs, u"R&D Lab = Team"_qs, u"C++ Guild"_qs}));

    // The space goes as typed: the client encodes it once, as "+", and the site reads a space.
    type(list, u"jo sm"_qs);
    services->clock().advance(SearchView::debounceMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(searches(kUserSearch).size(), 1u) << "no search while the user is typing";
    services->clock().advance(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(settle(list));
    ASSERT_EQ(searches(kUserSearch).size(), 2u);
    EXPECT_EQ(searches(kUserSearch).back().target,
              "/rest/servicedesk/1/customer/user-search?query=jo+sm&fieldName=customfield_5&projectId=10000&fieldConfigId=10100");
    EXPECT_EQ(list->searchItemString(), u"jo sm"_qs);
    EXPECT_EQ(shownNames(list), QStringList{u"John Smith"_qs});
}

TEST_F(UserPickerPopUpUiTest, ALateAnswerToAnOlderTextLeavesTheNewerRows)
{
    UserPickerPopUp *list = open(kUsers);
    ASSERT_NE(list, nullptr);
    // The answer to "jo" leaves only after the one to "jo sm".
    const std::string slow = R"([{"id":"old","displayName":"Old answer"}])";
    site.script("GET", kUserSearch, Reply::json(slow).withDelay(600), 1);
    site.script("GET", kUserSearch, Reply::json(R"([{"id":"jsmith","displayName":"John Smith"}])"), 1);
    type(list, u"jo"_qs);
    services->clock().advance(SearchView::debounceMs);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches(kUserSearch).size() == 2u; }, 3000));
    EXPECT_TRUE(list->isSearching());
    search(list, u" sm"_qs);
    EXPECT_EQ(shownNames(list), QStringList{u"John Smith"_qs});
    // Long enough for the slow answer to have come, had its search not been cancelled.
    QTest::qWait(900);
    EXPECT_EQ(shownNames(list), QStringList{u"John Smith"_qs});
    EXPECT_FALSE(list->isSearching());
    EXPECT_EQ(searches(kUserSearch).size(), 3u);
}

TEST_F(UserPickerPopUpUiTest, TheFieldsParametersPickTheSearch)
{
    struct Case {
        const char *what;
        const char *fieldData;
        const char *path;
        std::string target;  // the whole target (query included) of a GET, or the body of a POST
    };
    const std::vector<Case> cases = {
        {"an asset-object autocomplete sends the form's values and the text as typed",
         R"({"fieldId":"customfield_5","fieldType":"cmdbobjectpicker","portalId":"7","requestTypeId":"12",
             "allFieldsValue":{"summary":"Printer"}})",
         kAutocomplete, R"({"fieldValueMap":{"summary":"Printer"},"query":"jo sm"})"},
        {"an Insight object search", R"({"fieldId":"customfield_5","requestTypeId":"12","resourcePath":{}})",
         "/rest/insight/1.0/servicedesk/12/objects",
         "/rest/insight/1.0/servicedesk/12/objects?query=jo+sm&customFieldId=customfield_5"},
        {"an Insight service-desk search",
         R"({"fieldId":"customfield_5","projectId":"10000","requestTypeId":"12",
             "resourcePath":{"resourcePathServiceDesk":"servicedesk/customfield_5"}})",
         "/rest/insight_servicedesk/1.0/servicedesk/customfield_5/12/objects",
         R"({"currentProject":"10000","customFieldId":"customfield_5","query":"jo sm"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UserPickerPopUp *list = open(c.fieldData);
        ASSERT_NE(list, nullptr);
        site.clearRequests();
        search(list, u"jo sm"_qs);
        const auto sent = searches(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.back().method == "GET" ? sent.back().target : sent.back().body, c.target);
        EXPECT_TRUE(list->failureText().isEmpty());
        platform::AlertController::topAlert(window.get())->dismiss(false);
        ASSERT_TRUE(waitForNoAlert());
    }
}

TEST_F(UserPickerPopUpUiTest, AnInsightListWithoutARequestTypeSendsNothing)
{
    UserPickerPopUp *list = open(R"({"fieldId":"customfield_5","resourcePath":{"resourcePathServiceDesk":"x"}})");
    ASSERT_NE(list, nullptr);
    type(list, u"jo"_qs);
    services->clock().advance(SearchView::debounceMs);
    QCoreApplication::processEvents();
    QTest::qWait(100);
    EXPECT_TRUE(site.requests().empty());
    EXPECT_FALSE(list->isSearching());
    EXPECT_TRUE(shownNames(list).isEmpty());
}

TEST_F(UserPickerPopUpUiTest, AFailedSearchShowsWhyInsteadOfTheRowsOfTheTextBefore)
{
    struct Case {
        const char *what;
        Reply reply;
        // The HTTP client asks again once when a connection closes before any answer.
        int times;
        QString message;
    };
    Reply dropped = Reply::empty(200);
    dropped.drop = true;
    const std::vector<Case> cases = {
        {"the site says why", Reply::json(R"({"errorMessage":"boom"})", 500), 1, u"boom"_qs},
        {"the site answers 500 with a page", Reply::html("<html>Oops</html>", 500), 1, text("internalServerError")},
        {"the connection closes without an answer", dropped, 2, text("unableToConnect")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UserPickerPopUp *list = open(kUsers);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(shownNames(list).size(), 4);
        site.script("GET", kUserSearch, c.reply, c.times);
        search(list, u"jo"_qs);
        EXPECT_TRUE(shownNames(list).isEmpty());
        EXPECT_EQ(list->failureText(), c.message);
        // The next text that the site answers shows its rows again.
        search(list, u" sm"_qs);
        EXPECT_EQ(shownNames(list), QStringList{u"John Smith"_qs});
        EXPECT_TRUE(list->failureText().isEmpty());
        platform::AlertController::topAlert(window.get())->dismiss(false);
        ASSERT_TRUE(waitForNoAlert());
    }
}

// An ended session is no server fault: the search signs in again silently and is asked anew.
TEST_F(UserPickerPopUpUiTest, ASearchRefusedForAnEndedSessionSignsInAgainAndSearchesAnew)
{
    ReloginCredentials::write(u"demo"_qs, u"demo"_qs);
    UserPickerPopUp *list = open(kUsers);
    ASSERT_NE(list, nullptr);
    site.script("GET", kUserSearch, Reply::empty(401), 1);
    type(list, u"sm"_qs);
    services->clock().advance(SearchView::debounceMs);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches(kUserSearch).size() == 3u && !list->isSearching(); }, 10000));
    EXPECT_EQ(site.requestsTo("/servicedesk/customer/user/login").size(), 1u);
    EXPECT_TRUE(list->failureText().isEmpty()) << list->failureText().toStdString();
    EXPECT_FALSE(shownNames(list).isEmpty());
    EXPECT_EQ(platform::AlertController::topAlert(window.get())->message(), text("selectOption")) << "no alert of its own";
}

TEST_F(UserPickerPopUpUiTest, TicksAreKeptByIdAndSelectHandsOverTheWholeList)
{
    site.script("GET", kUserSearch,
                Reply::json(R"([{"id":"jsmith","displayName":"John Smith"},{"displayName":"No id"},
                               {"id":"jsmithers","displayName":"Jane Smithers"}])"));
    UserPickerPopUp *list = open(kUsers, {user("jsmith")});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(shownNames(list), (QStringList{u"John Smith"_qs, u"No id"_qs, u"Jane Smithers"_qs}));
    EXPECT_TRUE(ticked(list, 0)) << "handed in ticked";
    EXPECT_FALSE(selectAction()->isEnabled()) << "nothing tapped yet";

    // A row without an id takes no tick and reports nothing.
    ASSERT_TRUE(tap(list, 1));
    EXPECT_FALSE(ticked(list, 1));
    EXPECT_TRUE(listReports.isEmpty());

    ASSERT_TRUE(tap(list, 2));
    EXPECT_TRUE(ticked(list, 2));
    EXPECT_TRUE(selectAction()->isEnabled());
    // A new answer keeps the ticks by id.
    search(list, u"smith"_qs);
    EXPECT_TRUE(ticked(list, 0));
    EXPECT_TRUE(ticked(list, 2));
    // A second tap unticks; the list never holds an id twice.
    ASSERT_TRUE(tap(list, 0));
    EXPECT_FALSE(ticked(list, 0));
    ASSERT_TRUE(tap(list, 0));
    EXPECT_TRUE(ticked(list, 0));
    ASSERT_EQ(listReports.size(), 3);
    EXPECT_EQ(idsOf(listReports.at(0)), (QStringList{u"jsmith"_qs, u"jsmithers"_qs}));
    EXPECT_EQ(idsOf(listReports.at(1)), QStringList{u"jsmithers"_qs});
    EXPECT_EQ(idsOf(listReports.last()), (QStringList{u"jsmithers"_qs, u"jsmith"_qs}));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(idsOf(selected.first()), (QStringList{u"jsmithers"_qs, u"jsmith"_qs}));
}

// A tick belongs to the person, not to the row: each search lists other people in other
// places, and the one ticked shows ticked wherever a later search lists them.
TEST_F(UserPickerPopUpUiTest, APersonTickedInOneSearchShowsTickedWhenALaterSearchListsThemAgain)
{
    site.script("GET", kUserSearch,
                Reply::json(R"([{"id":"jsmith","displayName":"John Smith"},{"id":"jdoe","displayName":"Jane Doe"}])"), 1);
    site.script("GET", kUserSearch,
                Reply::json(R"([{"id":"jdoe","displayName":"Jane Doe"},{"id":"jsmithers","displayName":"Jane Smithers"}])"), 1);
    site.script("GET", kUserSearch, Reply::json(R"([{"id":"jsmith","displayName":"John Smith"}])"), 1);
    site.script("GET", kUserSearch,
                Reply::json(R"([{"id":"ann","displayName":"Ann Jones"},{"id":"bo","displayName":"Bo Lund"},)"
                            R"({"id":"jdoe","displayName":"Jane Doe"}])"),
                1);
    UserPickerPopUp *list = open(kUsers);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(shownNames(list), (QStringList{u"John Smith"_qs, u"Jane Doe"_qs}));
    ASSERT_TRUE(tap(list, 1));
    const struct {
        const char *typed;
        QStringList names;
        QList<bool> ticks;
    } searches[] = {
        {"jane", {u"Jane Doe"_qs, u"Jane Smithers"_qs}, {true, false}},
        {"john", {u"John Smith"_qs}, {false}},
        {"o", {u"Ann Jones"_qs, u"Bo Lund"_qs, u"Jane Doe"_qs}, {false, false, true}},
    };
    for (const auto &c : searches) {
        SCOPED_TRACE(c.typed);
        search(list, QString::fromUtf8(c.typed));
        ASSERT_EQ(shownNames(list), c.names);
        QList<bool> shown;
        for (int row = 0; row < c.names.size(); ++row)
            shown.append(ticked(list, row));
        EXPECT_EQ(shown, c.ticks);
    }
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(idsOf(selected.first()), QStringList{u"jdoe"_qs});
}

TEST_F(UserPickerPopUpUiTest, RowsShowTheAvatarOfTheirAddressAndANameForAScreenReader)
{
    UserPickerPopUp *list = open(kUsers);
    ASSERT_NE(list, nullptr);
    auto *cell = qobject_cast<TableViewCells *>(list->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->imageView()->size(), QSize(UserPickerPopUp::avatarSide, UserPickerPopUp::avatarSide));
    EXPECT_EQ(cell->accessibleName(), u"John Smith"_qs);
    // The site was asked for the avatar in the format the rows draw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/secure/useravatar").empty(); }, 3000));
    bool asked = false;
    for (const RecordedRequest &r : site.requestsTo("/secure/useravatar"))
        asked = asked || r.target == "/secure/useravatar?avatarId=10122&s=48&format=png";
    EXPECT_TRUE(asked);

    // Drawn round on the row's own ground: the picture fills the middle, the corners let
    // the row show through.
    const auto rgb = testsite::AvatarRoutes::colourOf("127.0.0.1", "10122");
    const QColor disc(rgb[0], rgb[1], rgb[2]);
    const auto shown = [cell] { return cell->imageView()->pixmap().toImage(); };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage image = shown();
        return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2).rgb() == disc.rgb();
    }, 3000));
    const QImage image = shown();
    for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
}

} // namespace
