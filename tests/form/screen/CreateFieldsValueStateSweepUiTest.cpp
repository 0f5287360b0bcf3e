#include "CreateScreenFixture.h"

#include "UrlText.h"
#include "form/fields/choice/CheckBox.h"
#include "form/fields/choice/LabelPicker.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/choice/RadioBox.h"
#include "form/fields/people/UserPicker.h"
#include "platform/ui/RefreshControl.h"
#include "session/CommonErrors.h"
#include "session/ReloginCredentials.h"

#include <QPushButton>
#include <QScrollBar>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

// A server form of every kind that comes with a value of its own (a preselected radio
// button and check box, a default label and person) twice over: once free, once shown by the
// extender panel's rule only while "Do you travel?" is "Yes". The web form answers with a
// page, so the request goes by REST as well and both bodies are seen.
class CreateFieldsValueStateSweepUiTest : public CreateScreenFixture {
protected:
    static inline const QStringList kFree{u"customfield_10034"_qs, u"customfield_10035"_qs, u"labels"_qs,
                                          u"customfield_10042"_qs,  u"customfield_10050"_qs, u"customfield_10051"_qs,
                                          u"customfield_10052"_qs};
    static inline const QStringList kRuled{u"customfield_20034"_qs, u"customfield_20035"_qs, u"customfield_20042"_qs,
                                           u"customfield_20031"_qs, u"customfield_20050"_qs, u"customfield_20051"_qs,
                                           u"customfield_20052"_qs};

    static std::string models()
    {
        const std::string radio = R"("fieldType":"radio","label":"Urgency","required":false,"displayed":true,)"
                                  R"("values":[{"value":"10200","label":"Today"},)"
                                  R"({"value":"10201","label":"This week","selected":true}]})";
        const std::string checkbox = R"("fieldType":"checkbox","label":"Extras","required":false,"displayed":true,)"
                                     R"("values":[{"value":"10210","label":"Monitor","selected":true},)"
                                     R"({"value":"10211","label":"Docking station"}]})";
        const std::string people = R"("fieldType":"multiuserpicker","label":"Keep informed","required":false,)"
                                   R"("displayed":true,"defaultList":[{"id":"jsmith","displayName":"John Smith"}]})";
        const std::string select = R"("fieldType":"select","label":"Office","required":false,"displayed":true,)"
                                   R"("values":[{"id":"10300","value":"Lisbon"},)"
                                   R"({"id":"10301","value":"Porto","selected":true}]})";
        const std::string multiple = R"("fieldType":"multiselect","label":"Rooms","required":false,"displayed":true,)"
                                     R"("values":[{"id":"10310","value":"Small","selected":true},)"
                                     R"({"id":"10311","value":"Large"}]})";
        const std::string paragraph = R"("fieldType":"textarea","label":"Notes","required":false,"displayed":true,)"
                                      R"("defaultValue":{"value":"Bring a badge"}})";
        std::string more;
        for (const char *prefix : {"1", "2"})
            more += std::string(R"(,{"fieldId":"customfield_)") + prefix + R"(0050",)" + select
                    + R"(,{"fieldId":"customfield_)" + prefix + R"(0051",)" + multiple
                    + R"(,{"fieldId":"customfield_)" + prefix + R"(0052",)" + paragraph;
        std::string rules;
        for (const QString &id : kRuled)
            rules += std::string(rules.empty() ? "" : ",") + R"({\"fieldId\":\")" + id.toStdString()
                     + R"(\",\"optionId\":7,\"isRequired\":false})";
        return R"({"xsrfToken":"T1","reqCreate":{"id":"5","projectId":10000,"fields":[)"
               R"({"fieldId":"summary","fieldType":"summary","label":"Summary","required":true,"displayed":true},)"
               R"({"fieldId":"customfield_30","fieldType":"select","label":"Do you travel?","required":false,)"
               R"("displayed":true,"values":[{"id":"7","value":"Yes"},{"id":"8","value":"No"}]},)"
               R"({"fieldId":"customfield_10034",)" + radio + R"(,{"fieldId":"customfield_10035",)" + checkbox
               + R"(,{"fieldId":"labels","fieldType":"labels","label":"Labels","required":false,"displayed":true,)"
                 R"("defaultValue":[{"label":"meeting-room"}]},{"fieldId":"customfield_10042",)" + people
               + R"(,{"fieldId":"customfield_20034",)" + radio + R"(,{"fieldId":"customfield_20035",)" + checkbox
               + R"(,{"fieldId":"customfield_20042",)" + people
               + R"(,{"fieldId":"customfield_20031","fieldType":"text","label":"Destination","required":false,)"
                 R"("displayed":true})" + more + R"(]},"portalWebFragments":{"footerPanels":[{"key":)"
                 R"("com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel","html":"<div><script )"
                 R"(id=\"intensoExtenderJson\" type=\"application/json\">{\"form\":[{\"fieldId\":\"customfield_30\",)"
                 R"(\"options\":[{\"optionId\":7,\"relatedFields\":[)" + rules + R"(]}]}]}</script></div>"}]}})";
    }

    // The form, its next read refused with refusal first when one is given.
    void scriptForm(const std::optional<int> &refusal = std::nullopt)
    {
        site.clearScripts();
        site.script("POST", kWebForm, Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
        if (refusal)
            site.script("POST", kModels, Reply::empty(*refusal), 1);
        site.script("POST", kModels, Reply::json(models()));
        // A text field is made only for a field the request type lists.
        site.script("GET", "/rest/servicedeskapi/servicedesk/2/requesttype/5/field",
                    Reply::json(R"({"requestTypeFields":[{"fieldId":"summary","jiraSchema":{"system":"summary"}},)"
                                R"({"fieldId":"customfield_20031","jiraSchema":{"type":"string"}}]})"));
    }

    bool answer(CreateFields *screen, int option) { return chooseOption(screen, u"customfield_30"_qs, option); }

    template <class Kind>
    Kind *field(CreateFields *screen, const QString &id)
    {
        return dynamic_cast<Kind *>(screen->commonCreateFunc->fieldView(id).get());
    }

    // What a row's taps do to its record: the "None" button, a ticked box, a chip's cross.
    void emptyFreeFields(CreateFields *screen)
    {
        auto *radio = field<RadioBox>(screen, u"customfield_10034"_qs);
        ASSERT_NE(radio, nullptr);
        radio->rowTapped(int(radio->checkBoxArray.size()) - 1);
        ASSERT_TRUE(radio->value().isNull()) << "the last button is None";
        auto *checkbox = field<CheckBox>(screen, u"customfield_10035"_qs);
        ASSERT_NE(checkbox, nullptr);
        checkbox->rowTapped(0);
        auto *labels = field<LabelPicker>(screen, u"labels"_qs);
        ASSERT_NE(labels, nullptr);
        labels->removeChip(0);
        auto *people = field<UserPicker>(screen, u"customfield_10042"_qs);
        ASSERT_NE(people, nullptr);
        people->deleteChip(0);
        // The cross of a select, an empty pick of a multiple select, the cross of a paragraph.
        auto *select = field<SingleSelect>(screen, u"customfield_10050"_qs);
        ASSERT_NE(select, nullptr);
        select->buttonRemovePressed();
        auto *multiple = field<MultiSelect>(screen, u"customfield_10051"_qs);
        ASSERT_NE(multiple, nullptr);
        multiple->applyPickedList(MultiSelect::Options{});
        const auto paragraph = screen->commonCreateFunc->fieldView(u"customfield_10052"_qs);
        ASSERT_FALSE(paragraph->value().isNull()) << "the paragraph starts with its default";
        paragraph->clearByUser();
    }

    void fillRuledFields(CreateFields *screen)
    {
        field<RadioBox>(screen, u"customfield_20034"_qs)->rowTapped(0);
        field<CheckBox>(screen, u"customfield_20035"_qs)->rowTapped(1);
        // The destination is the last row: scrolled to, it is built on screen.
        QTest::qWait(0);
        screen->scrollView->verticalScrollBar()->setValue(screen->scrollView->verticalScrollBar()->maximum());
        QTest::qWait(0);
        ASSERT_TRUE(typeInto(screen, u"customfield_20031"_qs, u"Lisbon"_qs));
        screen->scrollView->verticalScrollBar()->setValue(0);
        QTest::qWait(0);
    }

    // The form as the site has it again: by a pull, by Refresh on the page of a refused
    // read, or by a sign-in the read asked for.
    void reload(CreateFields *screen, const std::optional<int> &refusal)
    {
        if (refusal)
            scriptForm(refusal);
        // An earlier case's sign-in is long past: this one may sign in again.
        if (refusal == 401)
            services->clock().advance((CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
        const int before = builds;
        screen->refreshController->pull();
        if (refusal == 500) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->statusMessage() == text("internalServerError"); }, 10000));
            auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), text("refresh")));
            ASSERT_NE(refresh, nullptr);
            ASSERT_TRUE(UiDriver::click(refresh));
        }
        ASSERT_TRUE(waitBuilt(screen, before + 1));
    }

    static std::set<std::string> webNames(const testsite::RecordedRequest &request)
    {
        std::set<std::string> names;
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (!value.empty())
                names.insert(key);
        return names;
    }
};

// Each field's state, each way of reading the form again, both roads: the bodies hold
// exactly the fields that show a value, and a field the rules hide sends nothing.
TEST_F(CreateFieldsValueStateSweepUiTest, BothBodiesHoldWhatTheScreenShowsThroughEveryReload)
{
    enum class Free { Untouched, Emptied };
    enum class Ruled { HiddenFromTheStart, ShownEmpty, HiddenAfterAValue };
    struct Reload {
        const char *what;
        bool happens;
        std::optional<int> refusal;
    };
    const Reload reloads[] = {
        {"no reload", false, std::nullopt},
        {"pulled", true, std::nullopt},
        {"pulled, refused, then Refresh", true, 500},
        {"pulled, then signed in again", true, 401},
    };
    struct State {
        const char *what;
        Free free;
        Ruled ruled;
    };
    const State states[] = {
        {"defaults untouched, rules hide from the start", Free::Untouched, Ruled::HiddenFromTheStart},
        {"defaults emptied, rules show the fields empty", Free::Emptied, Ruled::ShownEmpty},
        {"defaults emptied, rules hide after a value", Free::Emptied, Ruled::HiddenAfterAValue},
    };
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    for (const State &state : states) {
        for (const Reload &way : reloads) {
            SCOPED_TRACE(std::string(state.what) + ", " + way.what);
            scriptForm();
            site.clearRequests();
            builds = 0;
            CreateFields *screen = open();
            countBuilds(screen);
            ASSERT_TRUE(waitBuilt(screen));
            ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"A trip"_qs));
            if (state.free == Free::Emptied)
                emptyFreeFields(screen);
            if (state.ruled != Ruled::HiddenFromTheStart) {
                ASSERT_TRUE(answer(screen, 0));
                if (state.ruled == Ruled::HiddenAfterAValue) {
                    fillRuledFields(screen);
                    ASSERT_TRUE(answer(screen, 1));
                }
            }
            ASSERT_FALSE(HasFatalFailure());
            if (way.happens)
                reload(screen, way.refusal);
            ASSERT_FALSE(HasFatalFailure());

            CreateFunc &form = *screen->commonCreateFunc;
            std::map<QString, bool> shownWithValue;
            for (const QString &id : kFree + kRuled) {
                const auto record = form.fieldView(id);
                const bool hidden = record->isHidden();
                const bool valued = !record->value().isNull() && record->value() != Json::array()
                                    && record->value() != Json("");
                EXPECT_EQ(hidden, state.ruled != Ruled::ShownEmpty && kRuled.contains(id)) << id.toStdString();
                const bool expected = kFree.contains(id) && state.free == Free::Untouched;
                EXPECT_EQ(!hidden && valued, expected) << id.toStdString() << " shows " << record->value().dump().data();
                shownWithValue[id] = !hidden && valued;
            }
            pressCreate(screen);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000));
            const auto web = site.requestsTo(kWebForm);
            const auto rest = site.requestsTo(kRestCreate);
            ASSERT_EQ(web.size(), 1u);
            ASSERT_EQ(rest.size(), 1u);
            const std::set<std::string> names = webNames(web[0]);
            const Json restValues = bodyOf(rest[0])["requestFieldValues"];
            for (const auto &[id, sent] : shownWithValue) {
                EXPECT_EQ(names.count(id.toStdString()) > 0, sent) << "web form, " << id.toStdString();
                EXPECT_EQ(restValues.contains(id), sent)
                    << "REST, " << id.toStdString() << ": " << restValues.dump().data();
            }
            platform::ViewController *root = window->rootViewController();
            root->dismiss(false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return root->presentedViewController() == nullptr; }, 3000));
        }
    }
}

} // namespace
