#include "CreateScreenFixture.h"

#include "UrlText.h"
#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"
#include "ui/ChipCollectionViewCell.h"

#include <QToolButton>
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "ui/SearchView.h"
#include "platform/ui/RefreshControl.h"

#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kCreateFieldsDataFeedOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The demo site's desk bookings ask for a country and one of its offices, both fields of
// the data-feed add-on.
class CreateFieldsDataFeedUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("3");
        requestType = QStringLiteral("63");
    }

    SingleSelectnFeedWidget *row(CreateFields *screen, const QString &fieldId)
    {
        return UiDriver::findByName<SingleSelectnFeedWidget>(screen->scrollView->viewport(), fieldId);
    }

    SingleSelectnFeed *record(CreateFields *screen, const QString &fieldId)
    {
        return dynamic_cast<SingleSelectnFeed *>(screen->commonCreateFunc->fieldView(fieldId).get());
    }

    // Taps the field, waits for its list and picks the row whose text is typed whole (a list
    // that asks as the user types shows it once the site answered).
    template <class List = SingleSelectnFeedPopUp>
    void pick(CreateFields *screen, const QString &fieldId, const QString &typed,
              const std::function<void()> &beforeConfirming = {})
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !record(screen, fieldId)->isLoading(); }, 10000));
        ASSERT_TRUE(UiDriver::click(row(screen, fieldId)->chrome()->labelTitle()));
        List *popUp = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            popUp = qobject_cast<List *>(navigation->topViewController());
            return popUp && popUp->tableView() && popUp->tableView()->isVisible() && !popUp->isLoading();
        }));
        UiDriver::type(popUp->searchView()->searchBar(), typed);
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popUp->isLoading(); }, 10000));
        ASSERT_EQ(popUp->tableView()->numberOfRows(0), 1) << typed.toStdString();
        ASSERT_TRUE(UiDriver::click(popUp->tableView()->cellForRow({0, 0})));
        if (beforeConfirming)
            beforeConfirming();
        popUp->addButton()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == screen; }));
    }

    // The form's data-feed rows once their first loads and what those set off have ended.
    bool feedsSettled(CreateFields *screen)
    {
        return QTest::qWaitFor(
            [&] { return feedsIdle(screen) && !record(screen, u"customfield_10300"_qs)->arrayValues.isEmpty(); },
            10000);
    }

    // Every value the web form sent for a name, in order.
    static std::vector<std::string> formValues(const testsite::RecordedRequest &request, const std::string &name)
    {
        std::vector<std::string> found;
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (key == name)
                found.push_back(value);
        return found;
    }

    static std::string formValue(const testsite::RecordedRequest &request, const std::string &name)
    {
        std::string found = "<none>";
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (key == name)
                found = value;
        return found;
    }

    // The desk booking's form with France and its Paris head office chosen.
    CreateFields *openWithParisChosen()
    {
        CreateFields *screen = openBuilt(u"63"_qs);
        EXPECT_TRUE(feedsSettled(screen));
        pick(screen, u"customfield_10300"_qs, u"fran"_qs);
        EXPECT_TRUE(feedsSettled(screen));
        pick(screen, u"customfield_10301"_qs, u"paris"_qs);
        return screen;
    }

    std::string webFormPath() const { return "/servicedesk/customer/portal/3/create/" + requestType.toStdString(); }

    // The form of a request type, built; its web form answers with a page, so the request
    // goes by REST as well.
    CreateFields *openBuilt(const QString &type)
    {
        requestType = type;
        site.script("POST", webFormPath(), Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
        CreateFields *screen = open();
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        return screen;
    }

    // Types the summary and presses "Create" (createOnce).
    std::optional<Sent> create(CreateFields *screen, const QString &summary)
    {
        EXPECT_TRUE(typeInto(screen, u"summary"_qs, summary));
        return createOnce(screen, webFormPath());
    }

    // Each field's picked id as the web form sent it, and within the field's REST value.
    static void expectIds(const Sent &sent, const std::vector<std::pair<std::string, std::string>> &ids)
    {
        for (const auto &[field, id] : ids) {
            EXPECT_EQ(formValue(sent.web, field), id) << field;
            EXPECT_TRUE(sent.restValues[field.c_str()].toText().contains(QString::fromStdString(id)))
                << field << ": " << sent.restValues.toText().toStdString();
        }
    }
};

TEST_F(CreateFieldsDataFeedUiTest, PickingACountryAsksItsOfficesOnceAndBothIdsReachTheWebFormAndTheRestBody)
{
    CreateFields *screen = openBuilt(u"63"_qs);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(rowIds(screen), (QStringList{u"summary"_qs, u"customfield_10300"_qs, u"customfield_10301"_qs,
                                           u"customfield_10302"_qs, u"customfield_10303"_qs, u"description"_qs}));
    ASSERT_NE(row(screen, u"customfield_10300"_qs), nullptr);
    ASSERT_NE(row(screen, u"customfield_10301"_qs), nullptr);
    ASSERT_TRUE(feedsSettled(screen));
    EXPECT_TRUE(record(screen, u"customfield_10301"_qs)->arrayValues.isEmpty()) << "no office without a country";

    site.clearRequests();
    pick(screen, u"customfield_10300"_qs, u"fran"_qs);
    EXPECT_EQ(row(screen, u"customfield_10300"_qs)->textViewValue()->text(), u"France"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    const auto asked = site.requestsTo(kCreateFieldsDataFeedOptionsPath);
    // The country's list opened with the options it held; each field that follows it asked once.
    ASSERT_EQ(asked.size(), 2u);
    QStringList askedFor;
    for (const auto &request : asked) {
        const Json query = Json::parse(QByteArray::fromStdString(request.body));
        askedFor.append(query["customFieldId"].stringValue());
        EXPECT_EQ(query["formData"]["customfield_10300"], Json::parse(R"(["FR"])"));
    }
    askedFor.sort();
    EXPECT_EQ(askedFor, (QStringList{u"customfield_10301"_qs, u"customfield_10302"_qs}));

    pick(screen, u"customfield_10301"_qs, u"paris"_qs);
    EXPECT_EQ(row(screen, u"customfield_10301"_qs)->textViewValue()->text(), u"Paris head office"_qs);

    const std::optional<Sent> sent = create(screen, u"A desk in Paris"_qs);
    ASSERT_TRUE(sent);
    expectIds(*sent, {{"customfield_10300", "FR"}, {"customfield_10301", "PAR"}});
}

TEST_F(CreateFieldsDataFeedUiTest, SoftwareFollowsTheCountryItsChipsComeAndGoAndTheIdsReachBothBodies)
{
    CreateFields *screen = openBuilt(u"63"_qs);
    ASSERT_FALSE(HasFailure());
    auto *software = UiDriver::findByName<MultiSelectnFeedWidget>(screen->scrollView->viewport(), u"customfield_10302"_qs);
    ASSERT_NE(software, nullptr);
    auto *softwareRecord = dynamic_cast<MultiSelectnFeed *>(screen->commonCreateFunc->fieldView(u"customfield_10302"_qs).get());
    ASSERT_NE(softwareRecord, nullptr);
    EXPECT_TRUE(software->chips().isEmpty());

    ASSERT_TRUE(feedsSettled(screen));
    pick(screen, u"customfield_10300"_qs, u"fran"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    // The option the site marks is chipped (a default is spent on the form's first load).
    ASSERT_FALSE(softwareRecord->chipTexts().isEmpty());
    EXPECT_EQ(softwareRecord->chipTexts().first(), u"Office suite"_qs);

    // Tick the developer tools and confirm.
    ASSERT_TRUE(UiDriver::click(software->chrome()->labelTitle()));
    MultiSelectnFeedPopUp *popUp = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        popUp = qobject_cast<MultiSelectnFeedPopUp *>(navigation->topViewController());
        return popUp && popUp->tableView() && popUp->tableView()->isVisible();
    }));
    ASSERT_EQ(popUp->tableView()->numberOfRows(0), 5) << "the translation memory is offered in France";
    auto *developer = qobject_cast<NFeedTextViewTableViewCell *>(popUp->tableView()->cellForRow({0, 3}));
    ASSERT_NE(developer, nullptr);
    ASSERT_TRUE(UiDriver::click(developer->checkBoxImage()));
    popUp->addButton()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == screen; }));
    EXPECT_EQ(softwareRecord->chipTexts().last(), u"Developer tools"_qs);
    const int chips = int(softwareRecord->chipTexts().size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return software->chips().size() == chips; }));

    // The first chip's remove button drops it.
    ASSERT_TRUE(UiDriver::click(software->chips().at(0)->buttonRemove()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return software->chips().size() == chips - 1; }));
    EXPECT_FALSE(softwareRecord->chipTexts().contains(u"Office suite"_qs));

    const std::optional<Sent> sent = create(screen, u"A desk in Paris"_qs);
    ASSERT_TRUE(sent);
    const std::vector<std::string> ids = formValues(sent->web, "customfield_10302");
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), "DEV");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "OFF"), 0);
    const Json names = sent->restValues["customfield_10302"];
    ASSERT_TRUE(names.isArray());
    EXPECT_EQ(names[names.size() - 1], Json::parse(R"({"name":"DEV"})")) << names.toText().toStdString();
}

// The business trips ask for a city found by typing and the languages spoken, the
// autocomplete fields of the add-on.
TEST_F(CreateFieldsDataFeedUiTest, ACityFoundByTypingAndTheMarkedLanguageReachTheWebFormAndTheRestBody)
{
    CreateFields *screen = openBuilt(u"66"_qs);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(rowIds(screen), (QStringList{u"summary"_qs, u"customfield_10300"_qs, u"customfield_10320"_qs,
                                           u"customfield_10321"_qs, u"description"_qs}));
    ASSERT_NE(dynamic_cast<NFeedAutoCompleteAndtableViewSingleSelectField *>(record(screen, u"customfield_10320"_qs)),
              nullptr);
    auto *languages = dynamic_cast<NFeedAutoCompleteAndtableViewMultiSelectField *>(
        screen->commonCreateFunc->fieldView(u"customfield_10321"_qs).get());
    ASSERT_NE(languages, nullptr);
    ASSERT_TRUE(feedsSettled(screen));
    ASSERT_EQ(languages->checkedValues.size(), 1) << "the language the add-on marks is chosen";

    pick(screen, u"customfield_10300"_qs, u"fran"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    site.clearRequests();
    pick<AutoCompletenFeedSingleSelect>(screen, u"customfield_10320"_qs, u"lyo"_qs);
    const auto asked = site.requestsTo(kCreateFieldsDataFeedOptionsPath);
    ASSERT_FALSE(asked.empty());
    const Json query = Json::parse(QByteArray::fromStdString(asked.back().body));
    EXPECT_EQ(query["userInput"], Json("lyo"));
    EXPECT_EQ(query["formData"]["customfield_10300"], Json::parse(R"(["FR"])"));
    EXPECT_EQ(row(screen, u"customfield_10320"_qs)->textViewValue()->accessibleName(), u"Lyon"_qs);

    const std::optional<Sent> sent = create(screen, u"Visit to Lyon"_qs);
    ASSERT_TRUE(sent);
    expectIds(*sent, {{"customfield_10320", "LYO"}, {"customfield_10321", "en"}});
    EXPECT_EQ(sent->restValues["customfield_10321"], Json::parse(R"([{"name":"en"}])"))
        << sent->restValues.toText().toStdString();
}

// The desk booking with a question before the country, "Do you travel?": the extender
// add-on's footer panel shows the office and the software only for a yes.
class CreateFieldsDataFeedRuleUiTest : public CreateFieldsDataFeedUiTest {
protected:
    void scriptTravelRule()
    {
        site.script("POST", kModels, Reply::json(withTravelRule({u"customfield_10301"_qs, u"customfield_10302"_qs})));
    }

    bool answer(CreateFields *screen, int option) { return chooseOption(screen, u"customfield_30"_qs, option); }
};

TEST_F(CreateFieldsDataFeedRuleUiTest, DataFeedFieldsARuleHidesAreEmptiedAndSendNothing)
{
    scriptTravelRule();
    CreateFields *screen = openBuilt(u"63"_qs);
    ASSERT_FALSE(HasFailure());
    CreateFunc &form = *screen->commonCreateFunc;
    ASSERT_TRUE(form.fieldView(u"customfield_10301"_qs)->isHidden()) << "no answer yet";
    ASSERT_TRUE(answer(screen, 0));
    ASSERT_FALSE(form.fieldView(u"customfield_10301"_qs)->isHidden());
    ASSERT_TRUE(feedsSettled(screen));
    pick(screen, u"customfield_10300"_qs, u"fran"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    pick(screen, u"customfield_10301"_qs, u"paris"_qs);
    auto *software = dynamic_cast<MultiSelectnFeed *>(form.fieldView(u"customfield_10302"_qs).get());
    ASSERT_NE(software, nullptr);
    ASSERT_FALSE(software->chipTexts().isEmpty());
    ASSERT_TRUE(form.nFeedStringFieldsValues.contains("customfield_10301"));
    ASSERT_TRUE(form.nFeedStringFieldsValues.contains("customfield_10302"));

    ASSERT_TRUE(answer(screen, 1));
    for (const QString &id : {u"customfield_10301"_qs, u"customfield_10302"_qs}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(form.fieldView(id)->isHidden());
        EXPECT_FALSE(form.nFeedStringFieldsValues.contains(id));
        EXPECT_FALSE(form.dictionary.contains(id));
        EXPECT_FALSE(form.paramArrayWithWebApi.contains(id));
    }
    // A hidden field has no row on screen: its record holds what a row would show.
    EXPECT_FALSE(record(screen, u"customfield_10301"_qs)->hasChoice());
    EXPECT_TRUE(software->chipTexts().isEmpty());

    const std::optional<Sent> sent = create(screen, u"A desk at home"_qs);
    ASSERT_TRUE(sent);
    EXPECT_EQ(formValue(sent->web, "customfield_30"), "8");
    EXPECT_EQ(formValue(sent->web, "customfield_10300"), "FR");
    EXPECT_EQ(formValue(sent->web, "customfield_10301"), "<none>");
    EXPECT_TRUE(formValues(sent->web, "customfield_10302").empty());
    EXPECT_FALSE(sent->restValues.contains("customfield_10301")) << sent->restValues.toText().toStdString();
    EXPECT_FALSE(sent->restValues.contains("customfield_10302")) << sent->restValues.toText().toStdString();
}

// Opening the country's list and closing it on the country it shows changes nothing: the
// office chosen under it stays, shown and sent, and nothing is asked again.
TEST_F(CreateFieldsDataFeedUiTest, AParentsListClosedUnchangedLeavesWhatWasChosenBelowIt)
{
    CreateFields *screen = openWithParisChosen();
    ASSERT_FALSE(HasFailure());
    CreateFunc &form = *screen->commonCreateFunc;
    ASSERT_TRUE(feedsSettled(screen));
    site.clearRequests();

    ASSERT_TRUE(UiDriver::click(row(screen, u"customfield_10300"_qs)->chrome()->labelTitle()));
    SingleSelectnFeedPopUp *popUp = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        popUp = qobject_cast<SingleSelectnFeedPopUp *>(navigation->topViewController());
        return popUp && popUp->tableView() && popUp->tableView()->isVisible() && !popUp->isLoading();
    }));
    popUp->addButton()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == screen; }));
    ASSERT_TRUE(feedsSettled(screen));
    EXPECT_EQ(row(screen, u"customfield_10301"_qs)->textViewValue()->text(), u"Paris head office"_qs);
    EXPECT_EQ(form.nFeedStringFieldsValues["customfield_10301"], Json::parse(R"(["PAR"])"));
    EXPECT_TRUE(site.requestsTo(kCreateFieldsDataFeedOptionsPath).empty()) << "nothing below it asks again";

    const std::optional<Sent> sent = create(screen, u"A desk in Paris"_qs);
    ASSERT_TRUE(sent);
    expectIds(*sent, {{"customfield_10300", "FR"}, {"customfield_10301", "PAR"}});
}

// The laptop chosen while the table's first options are still on their way is the one the
// form keeps when they come, over the laptop the site marks: shown and sent.
TEST_F(CreateFieldsDataFeedUiTest, ALaptopChosenWhileTheFirstOptionsAreOnTheirWayStandsOverTheSitesMark)
{
    site.hold("POST", kCreateFieldsDataFeedOptionsPath);
    CreateFields *screen = openBuilt(u"67"_qs);
    SingleSelectnFeed *laptop = record(screen, u"customfield_10360"_qs);
    ASSERT_NE(laptop, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kCreateFieldsDataFeedOptionsPath) > 0; }, 10000));
    ASSERT_TRUE(laptop->isLoading());
    // As the table answers the row the user tapped.
    NFeedSelectDataHolder chosen;
    chosen.id = u"L01"_qs;
    chosen.labelHtml = u"L01"_qs;
    laptop->optionPicked(chosen);
    site.release("POST", kCreateFieldsDataFeedOptionsPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen) && !laptop->arrayValues.isEmpty(); }, 10000));
    EXPECT_EQ(laptop->shownValue().toStdString(), "L01") << "the site marks L03";

    const std::optional<Sent> sent = create(screen, u"A laptop"_qs);
    ASSERT_TRUE(sent);
    EXPECT_EQ(formValue(sent->web, "customfield_10360"), "L01");
    const QString rest = sent->restValues["customfield_10360"].toText();
    EXPECT_TRUE(rest.contains(u"L01"_qs) && !rest.contains(u"L03"_qs)) << rest.toStdString();
}

// The office kept through a pull belongs to the country it was chosen under: a new country
// picked while the office reloads does not take it over, shown or sent.
TEST_F(CreateFieldsDataFeedUiTest, AnOfficeKeptThroughAPullIsNotSentUnderANewCountry)
{
    CreateFields *screen = openWithParisChosen();
    ASSERT_FALSE(HasFailure());
    CreateFunc &form = *screen->commonCreateFunc;
    ASSERT_TRUE(feedsSettled(screen));
    site.hold("POST", kCreateFieldsDataFeedOptionsPath);
    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    // Germany, as its list gives it, while the office's first load is still on its way.
    NFeedSelectDataHolder germany;
    germany.id = u"DE"_qs;
    germany.labelHtml = u"Germany"_qs;
    germany.singleLabel = u"Germany"_qs;
    record(screen, u"customfield_10300"_qs)->optionPicked(germany);
    services->clock().advance(1000);
    // Gone as the office follows the new country, whichever answer comes first after.
    EXPECT_EQ(row(screen, u"customfield_10301"_qs)->textViewValue()->text(), QString());
    EXPECT_FALSE(form.nFeedStringFieldsValues.contains("customfield_10301"));
    site.release("POST", kCreateFieldsDataFeedOptionsPath);
    ASSERT_TRUE(feedsSettled(screen));
    EXPECT_EQ(row(screen, u"customfield_10301"_qs)->textViewValue()->text(), QString());
    EXPECT_FALSE(form.nFeedStringFieldsValues.contains("customfield_10301"));

    const std::optional<Sent> sent = create(screen, u"A desk in Berlin"_qs);
    ASSERT_TRUE(sent);
    EXPECT_EQ(formValue(sent->web, "customfield_10300"), "DE");
    EXPECT_EQ(formValue(sent->web, "customfield_10301"), "<none>");
    EXPECT_FALSE(sent->restValues.contains("customfield_10301")) << sent->restValues.toText().toStdString();
}

// The software the site marks and the user took off stays off when the country changes and
// changes back: a later load marks it again only for a user who never removed it.
TEST_F(CreateFieldsDataFeedUiTest, AMarkTheUserTookOffStaysOffThroughAParentsChanges)
{
    CreateFields *screen = openBuilt(u"63"_qs);
    ASSERT_FALSE(HasFailure());
    auto *software = dynamic_cast<MultiSelectnFeed *>(screen->commonCreateFunc->fieldView(u"customfield_10302"_qs).get());
    ASSERT_NE(software, nullptr);
    ASSERT_TRUE(feedsSettled(screen));
    pick(screen, u"customfield_10300"_qs, u"fran"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    ASSERT_TRUE(software->chipTexts().contains(u"Office suite"_qs)) << "the site marks it";
    auto *row = UiDriver::findByName<MultiSelectnFeedWidget>(screen->scrollView->viewport(), u"customfield_10302"_qs);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->chips().isEmpty(); }));
    ASSERT_TRUE(UiDriver::click(row->chips().at(0)->buttonRemove()));
    ASSERT_FALSE(software->chipTexts().contains(u"Office suite"_qs));

    pick(screen, u"customfield_10300"_qs, u"germ"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    pick(screen, u"customfield_10300"_qs, u"fran"_qs);
    ASSERT_TRUE(feedsSettled(screen));
    EXPECT_FALSE(software->chipTexts().contains(u"Office suite"_qs));
    const std::optional<Sent> sent = create(screen, u"A desk in Paris"_qs);
    ASSERT_TRUE(sent);
    const std::vector<std::string> ids = formValues(sent->web, "customfield_10302");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "OFF"), 0);
    EXPECT_FALSE(sent->restValues["customfield_10302"].toText().contains(u"OFF"_qs))
        << sent->restValues.toText().toStdString();
}

// Until the office's options for the new country come, the office shows nothing: the form
// must not hold the old country's office meanwhile, for a press on "Create" to send.
TEST_F(CreateFieldsDataFeedUiTest, WhileTheOfficesOfANewCountryAreOnTheirWayTheOldOfficeIsNotSent)
{
    CreateFields *screen = openWithParisChosen();
    ASSERT_FALSE(HasFailure());
    CreateFunc &form = *screen->commonCreateFunc;
    ASSERT_EQ(form.nFeedStringFieldsValues["customfield_10301"], Json::parse(R"(["PAR"])"));

    pick(screen, u"customfield_10300"_qs, u"germ"_qs, [&] { site.hold("POST", kCreateFieldsDataFeedOptionsPath); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kCreateFieldsDataFeedOptionsPath) > 0; }, 10000));
    EXPECT_EQ(row(screen, u"customfield_10301"_qs)->textViewValue()->text(), QString());
    EXPECT_FALSE(form.nFeedStringFieldsValues.contains("customfield_10301"));
    EXPECT_FALSE(form.paramArrayWithWebApi.contains("customfield_10301"));
    EXPECT_FALSE(form.dictionary.contains("customfield_10301"));
    site.release("POST", kCreateFieldsDataFeedOptionsPath);
    ASSERT_TRUE(feedsSettled(screen));
    EXPECT_FALSE(form.nFeedStringFieldsValues.contains("customfield_10301"));
}

} // namespace
