/*
 * Drives the single-choice people field and its list through real clicks and typing, against the
 * fake site. A field is built from JSON and placed as a form row; a tap opens its list in an
 * alert, the list searches the site, and a tapped row goes back to the field, which updates its
 * row and reports the value. The tests read the outcome from the row, from the shared reports and
 * from the requests the site recorded. Typed searches go out only when a test advances the
 * services' clock, while the site's delays run in real time.
 */
#include "PeoplePickerFixture.h"

#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/SingleUserPicker.h"
#include "form/fields/people/SingleUserPickerPopUp.h"
#include "form/fields/people/SingleUserPickerWidget.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "ui/CustomImageView.h"
#include "ui/TableViewWithDescription.h"

#include <QToolButton>

namespace {

using platform::Json;
using testsite::Reply;

// Only the field, project and field configuration ids reach the user search's query; the portal
// and request type ids do not appear in it.
const char *kUser = R"({"fieldId":"customfield_7","label":"Manager","fieldType":"userpicker","projectId":"10000",
    "fieldConfigId":"10100","portalId":"2","requestTypeId":"5"})";

// Single-choice counterparts of the base fixture's helpers. shownNames() hides the inherited one
// because this list's cells are of another type.
class SingleUserPickerUiTest : public PeoplePickerFixture {
protected:
    // A field off the edit form and without a presenting screen; reporter turns on the mode that
    // falls back to the signed-in user, and kept is a record the form held on to.
    std::shared_ptr<SingleUserPicker> single(const char *field, bool reporter = false,
                                             const std::optional<UserPickerDataHolder> &kept = std::nullopt)
    {
        auto record = std::make_shared<SingleUserPicker>(reporter, parse(field), std::nullopt, kept, nullptr, false);
        SingleUserPicker *raw = record.get();
        // The action is stored in the record itself, so it captures the raw pointer; a captured
        // shared_ptr would make the record keep itself alive.
        record->action = [raw](bool) { raw->presentOptionsPopUp(); };
        return place(record);
    }

    // Returns null when the row, the alert or the list is missing. The two waits ignore their
    // results, so a list still searching after five seconds is returned all the same, and a caller
    // that depends on its rows has to check them.
    SingleUserPickerPopUp *openSingle(SingleUserPicker *field)
    {
        auto *row = rowOf<SingleUserPickerWidget>(field);
        if (!row || !UiDriver::click(row->chrome()->labelTitle()))
            return nullptr;
        platform::AlertController *alert = waitForAlert();
        auto *list = alert ? qobject_cast<SingleUserPickerPopUp *>(alert->contentViewController()) : nullptr;
        if (!list)
            return nullptr;
        (void)QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000);
        (void)QTest::qWaitFor([&] { return !list->isSearching(); }, 5000);
        return list;
    }

    // Assigns all three values each time, so a nullopt wipes what an earlier case left in the same
    // stored record. Call it before the field is built, as the field takes the profile on its
    // first load.
    static void storeProfile(std::optional<QString> accountId, std::optional<QString> key, std::optional<QString> name)
    {
        CoreDataStack store;
        auto details = store.fetchOrCreate<UserDetails>();
        details->accountId = std::move(accountId);
        details->userInfokey = std::move(key);
        details->userInfodisplayName = std::move(name);
        store.saveContext();
    }

    // Names in row order. A row whose cell has another type is skipped rather than shown as a gap,
    // so the result can be shorter than the row count.
    static QStringList shownNames(SingleUserPickerPopUp *list)
    {
        QStringList names;
        for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<TableViewWithDescription *>(list->tableView()->cellForRow({0, row})))
                names.append(cell->textLabel()->text());
        return names;
    }
};

// A kept record comes first, then a non-empty account id, then a non-empty key. With account id ""
// and key "key-1" the field takes "key-1"; a display name with neither id fills nothing, even
// though "Jo" is stored.
TEST_F(SingleUserPickerUiTest, TheReporterIsTheSignedInUserUnlessTheFormKeptAnother)
{
    UserPickerDataHolder kept;
    kept.Id = u"cpp"_qs;
    kept.displayName = u"C++ Guild"_qs;
    struct Case {
        const char *what;
        std::optional<QString> accountId, key, name;
        std::optional<UserPickerDataHolder> kept;
        QString shown;  // "" for an empty field
        QString id;
    };
    const std::vector<Case> cases = {
        {"the account id", u"abc"_qs, u"key-1"_qs, u"Jo"_qs, std::nullopt, u"Jo"_qs, u"abc"_qs},
        {"the key without an account id", std::nullopt, u"key-1"_qs, u"Jo"_qs, std::nullopt, u"Jo"_qs, u"key-1"_qs},
        {"an empty account id counts as none", u""_qs, u"key-1"_qs, u"Jo"_qs, std::nullopt, u"Jo"_qs, u"key-1"_qs},
        {"a profile naming nobody gives no value", std::nullopt, u""_qs, u"Jo"_qs, std::nullopt, {}, {}},
        {"a kept record wins", u"abc"_qs, std::nullopt, u"Jo"_qs, kept, u"C++ Guild"_qs, u"cpp"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists build up over the cases; without clearing them, the count of one report below
        // would include earlier fields.
        records.clear();
        reports.clear();
        storeProfile(c.accountId, c.key, c.name);
        auto field = single(R"({"fieldId":"reporter","label":"Raise this for"})", true, c.kept);
        auto *row = rowOf<SingleUserPickerWidget>(field.get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->labelValue()->text(), c.shown);
        EXPECT_EQ(row->backgroundView()->isVisible(), !c.shown.isEmpty());
        if (c.id.isEmpty()) {
            EXPECT_TRUE(reports.isEmpty()) << "an empty first load reports nothing";
            EXPECT_EQ(field->fieldValues()["checked"], Json(QString()));
        } else {
            // The value appears in two forms: the report carries the whole record with its "Id",
            // while fieldValues() gives the bare id under "checked".
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(reports.first()["Id"].stringValue(), c.id);
            EXPECT_EQ(field->fieldValues()["checked"].stringValue(), c.id);
        }
    }
}

TEST_F(SingleUserPickerUiTest, ADefaultObjectShowsItsNameOrItsIdAndItsAvatarAsGiven)
{
    auto field = single(R"({"fieldId":"f","label":"Manager","defaultObject":{"id":"jsmith","displayName":"",
        "avatar":"http://a/x?size=small"}})");
    auto *row = rowOf<SingleUserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelValue()->text(), u"jsmith"_qs) << "an empty name shows the id";
    // The expected address is computed with the same rewriting helper, so this line checks that
    // the avatar shown is the rewritten one without fixing the form the rewriting takes.
    EXPECT_EQ(row->imageView()->imageUrlString(), CustomImageView::rewrittenAvatarAddress(u"http://a/x?size=small"_qs));
    EXPECT_TRUE(row->imageView()->isRound()) << "a person's square picture is drawn round, as in the lists";
    // Loading the default object already counts as one report, so the clearing tap below must
    // bring the total to two.
    ASSERT_EQ(reports.size(), 1);

    // The accessory clears a filled field and reports none.
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_FALSE(row->backgroundView()->isVisible());
    EXPECT_EQ(field->fieldValues()["checked"], Json(QString()));
}

// Follows one choice from the first tap through reopening the list. No select action is pressed:
// the tap on a row both reports the value and closes the alert.
TEST_F(SingleUserPickerUiTest, ATapInTheListChoosesAtOnceAndClosesIt)
{
    auto field = single(kUser);
    auto *row = rowOf<SingleUserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(reports.isEmpty());

    // An empty field's accessory opens the list, which searches with the field's ids.
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    auto *list = qobject_cast<SingleUserPickerPopUp *>(alert->contentViewController());
    ASSERT_NE(list, nullptr);
    // Rows are required as well as an idle search, because isSearching() alone could also be false
    // before the first search has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView() && !list->isSearching() && !list->rows().isEmpty(); }, 5000));
    ASSERT_EQ(searches(kUserSearch).size(), 1u);
    EXPECT_EQ(searches(kUserSearch).back().target,
              "/rest/servicedesk/1/customer/user-search?query=&fieldName=customfield_7&projectId=10000&fieldConfigId=10100");
    // Rows count from zero, so this is the second person in the site's answer, Jane Smithers.
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 1})));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last()["Id"].stringValue(), u"jsmithers"_qs);
    EXPECT_EQ(row->labelValue()->text(), u"Jane Smithers"_qs);
    // A chosen avatar with a size asks for the large one.
    EXPECT_EQ(row->imageView()->imageUrlString(),
              CustomImageView::rewrittenAvatarAddress(
                  QString::fromStdString(site.url("127.0.0.1"))
                  + u"/secure/useravatar?size=small&avatarId=10123&size=xlarge&format=png"_qs));

    // The chosen row shows selected, a tap on it reports it again, and the user's fresher
    // name from the site is what the field gets.
    site.script("GET", kUserSearch,
                Reply::json(R"([{"id":"x"},{"id":"jsmithers","displayName":"Jane Smithers-Lee"},{"displayName":"No id"}])"));
    list = openSingle(field.get());
    ASSERT_NE(list, nullptr);
    // A row without a display name stays blank in the list; its id "x" is not put in its place,
    // unlike in the field, which shows the id when the name is empty.
    EXPECT_EQ(shownNames(list), (QStringList{u""_qs, u"Jane Smithers-Lee"_qs, u"No id"_qs}));
    EXPECT_TRUE(list->tableView()->isRowSelected({0, 1}));
    // The choice is matched by id: "jsmithers" is still selected although its name changed, and
    // the list now holds the record from the new answer instead of the one chosen earlier.
    EXPECT_EQ(list->checkedValues->displayName, u"Jane Smithers-Lee"_qs);
    // A row without an id is inert.
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 2})));
    EXPECT_EQ(reports.size(), 1);
    // This row is already selected. The tap does not clear it but reports it once more, which is
    // how the fresher name reaches the field.
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 1})));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last()["displayName"].stringValue(), u"Jane Smithers-Lee"_qs);
}

// Two searches overlap: "ann" gets a slow answer, "ann lee" a quick one, and the slow answer must
// not replace the newer result when it finally arrives.
TEST_F(SingleUserPickerUiTest, TheListSearchesAsTypedAndOnlyTheNewestAnswerCounts)
{
    auto field = single(kUser);
    SingleUserPickerPopUp *list = openSingle(field.get());
    ASSERT_NE(list, nullptr);
    // Drops the search made on opening, so the counts below are one for "ann" and two after "ann
    // lee".
    site.clearRequests();
    site.script("GET", kUserSearch, Reply::json(R"([{"id":"old","displayName":"Old"}])").withDelay(600), 1);
    ASSERT_TRUE(UiDriver::type(list->searchView()->searchBar(), u"ann"_qs));
    services->clock().advance(SearchView::debounceMs);
    QCoreApplication::processEvents();
    // The site must have received "ann" before more is typed. Otherwise the delayed answer,
    // scripted for one request only, could go to "ann lee" instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches(kUserSearch).size() == 1u; }, 3000));
    ASSERT_TRUE(UiDriver::type(list->searchView()->searchBar(), u" lee"_qs));
    // Stops one millisecond short of the pause to show that nothing is sent yet; the single
    // millisecond added afterwards completes it.
    services->clock().advance(SearchView::debounceMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(searches(kUserSearch).size(), 1u) << "no search while the user is typing";
    services->clock().advance(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isSearching(); }, 5000));
    ASSERT_EQ(searches(kUserSearch).size(), 2u);
    EXPECT_EQ(searches(kUserSearch).back().target,
              "/rest/servicedesk/1/customer/user-search?query=ann+lee&fieldName=customfield_7&projectId=10000&fieldConfigId=10100");
    // Real time, not the services' clock: 900 ms outlasts the 600 ms delay, so the late answer has
    // had its chance to arrive before the rows are checked.
    QTest::qWait(900);
    EXPECT_TRUE(list->rows().isEmpty()) << "nobody is called ann lee; the late answer to ann is not shown";

    site.script("GET", kUserSearch, Reply::json(R"({"errorMessage":"boom"})", 500), 1);
    // Asks again directly, without the search field, so no clock has to be advanced here.
    list->loadResults();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isSearching(); }, 5000));
    EXPECT_EQ(list->failureText(), QStringLiteral("boom")) << "the site's own message";
}

// Covers the edit form, where the field is built with its last argument true and opens its list on
// the screen passed in. The stored profile "Jo" and the default value "jdoe" are both there to be
// shown by mistake; the field must stay empty and report nothing.
TEST_F(SingleUserPickerUiTest, OnTheEditFormItsListComesFromTheScreenAndTheCurrentReporterIsOnlyHeld)
{
    storeProfile(u"abc"_qs, std::nullopt, u"Jo"_qs);
    // The edit form's reporter: no reporter mode, its current value under "defaultValue".
    const char *reporter = R"({"fieldId":"reporter","label":"Reporter","defaultValue":"jdoe"})";
    auto orphan = std::make_shared<SingleUserPicker>(false, parse(reporter), std::nullopt, std::nullopt, nullptr, true);
    place(orphan);
    orphan->presentOptionsPopUp();
    // Lets any queued opening run first, so that the absence of an alert means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr) << "without its screen nothing opens";
    EXPECT_TRUE(reports.isEmpty()) << "neither the held value nor the signed-in user is shown";
    EXPECT_FALSE(orphan->hasChoice());

    records.clear();
    auto *screen = window->rootViewController();
    // The test assigns no action to this field, so opening the list rests on the field's own
    // handling and the screen given here.
    auto edit = std::make_shared<SingleUserPicker>(false, parse(reporter), std::nullopt, std::nullopt, screen, true);
    place(edit);
    auto *row = rowOf<SingleUserPickerWidget>(edit.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelValue()->text(), QString());
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->presentingViewController(), screen);
    EXPECT_EQ(alert->message(), text("selectOption"));
    // Cancelling must leave the field as it was, so no report may follow.
    ASSERT_TRUE(alert->triggerAction(text("cancel")));
    ASSERT_TRUE(waitForNoAlert());
    EXPECT_TRUE(reports.isEmpty());
}

// The three kinds of field search at different addresses. In a GET the text is form-encoded:
// "a&b=c" becomes a%26b%3Dc and stays one value, and "ann lee" becomes ann+lee. The autocomplete
// is a POST whose JSON body carries "ann lee" unchanged.
TEST_F(SingleUserPickerUiTest, EachSearchSendsTheTextAsTypedInTheFormItsCallTakes)
{
    struct Case {
        const char *what;
        bool insight;
        const char *field;
        QString typed;
        std::string path;
        std::string query;  // a GET's query, or a POST's "query" in its body
    };
    const std::vector<Case> cases = {
        {"an object search", true,
         R"({"fieldId":"customfield_10010","label":"Device","projectId":"10000","requestTypeId":"12",
            "insight":{"customFieldId":10010}})",
         u"a&b=c"_qs, "/rest/insight/1.0/servicedesk/12/objects", "query=a%26b%3Dc&customFieldId=10010"},
        {"the asset autocomplete", false,
         R"({"fieldId":"customfield_7","label":"Asset","fieldType":"cmdbobjectpicker","portalId":"2",
            "requestTypeId":"5"})",
         u"ann lee"_qs, "/rest/servicedesk/cmdb/1/customer/portal/2/request/5/field/customfield_7/autocomplete",
         "ann lee"},
        {"the user search", false, kUser, u"ann lee"_qs, kUserSearch,
         "query=ann+lee&fieldName=customfield_7&projectId=10000&fieldConfigId=10100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        records.clear();
        std::shared_ptr<SingleUserPicker> field;
        if (c.insight) {
            auto asset = std::make_shared<InsightSingleUserPicker>(parse(c.field), u"text"_qs);
            InsightSingleUserPicker *raw = asset.get();
            // An object field opens its list through searchObjects(), here with no text, rather
            // than through presentOptionsPopUp().
            asset->action = [raw](bool) { raw->searchObjects(std::nullopt); };
            // Held as the base type, so the rest of the loop treats all three kinds alike.
            field = place(std::shared_ptr<SingleUserPicker>(asset));
        } else {
            field = single(c.field);
        }
        SingleUserPickerPopUp *list = openSingle(field.get());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(site.requestsTo(c.path).size(), 1u) << "one search as the list opens";
        // The opening search went to the same path and would otherwise be counted with the typed
        // one.
        site.clearRequests();
        ASSERT_TRUE(UiDriver::type(list->searchView()->searchBar(), c.typed));
        services->clock().advance(SearchView::debounceMs - 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(site.requestsTo(c.path).empty()) << "nothing while the user types";
        services->clock().advance(1);
        // Waits for the request as well as for an idle list, since the list may still be idle just
        // after the clock moves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(c.path).empty() && !list->isSearching(); }, 5000));
        const auto asked = site.requestsTo(c.path);
        ASSERT_EQ(asked.size(), 1u) << "one search for the whole text";
        if (asked.front().method == "GET")
            EXPECT_EQ(asked.front().query, c.query);
        else
            EXPECT_EQ(Json::parse(QByteArray::fromStdString(asked.front().body))["query"].stringValue(),
                      QString::fromStdString(c.query));
        // Closes this case's list, so that the next waitForAlert() cannot pick up the old alert.
        ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
        ASSERT_TRUE(waitForNoAlert());
    }
}

} // namespace
