#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/people/InsightMultiUserPicker.h"
#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/PeopleFieldMakers.h"
#include "form/fields/people/UserPicker.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Json;

Json peopleFieldMakersParse(const char *text) { return Json::parse(QByteArray(text)); }

class PeopleFieldMakersTest : public ::testing::Test {
protected:
    PeopleFieldMakersTest()
    {
        PeopleFieldMakers::install(makers);
        engine.viewMakers = &makers;
    }

    CreateFunc::Record build(const char *kind, const char *field, const char *fieldId = "customfield_5")
    {
        FieldViewArguments a;
        a.fieldType = QString::fromUtf8(kind);
        a.field = peopleFieldMakersParse(field);
        a.fieldId = QString::fromUtf8(fieldId);
        return engine.createFieldView(a);
    }

    TestServices services;
    FieldViewMakers makers;
    CreateFunc engine;
};

TEST_F(PeopleFieldMakersTest, TheChosenUsersReachTheRequestBodiesAsTheSiteTakesThem)
{
    struct Case {
        const char *kind;
        const char *field;
        const char *rest;
        const char *webForm;
    };
    const std::vector<Case> cases = {
        {"multiuserpicker", R"({"defaultList":[{"id":"a"},{"id":"b"}]})", R"([{"name":"a"},{"name":"b"}])", "a,b"},
        {"cmdbobjectpicker", R"({"portalFieldConfiguration":{"isMulti":true},"defaultList":[{"id":"12"}]})",
         R"([{"id":"12"}])", "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Each its own field: the form keeps what one field chose for a field of that id.
        const CreateFunc::Record record = build(c.kind, c.field, c.kind);
        ASSERT_TRUE(qobject_cast<UserPicker *>(record.get()));
        EXPECT_EQ(record->id(), QString::fromUtf8(c.kind));
        EXPECT_EQ(engine.dictionary[c.kind], peopleFieldMakersParse(c.rest));
        EXPECT_EQ(engine.paramArrayWithWebApi[c.kind].stringValue(), QString::fromUtf8(c.webForm));
    }
}

TEST_F(PeopleFieldMakersTest, AFormBuiltAgainKeepsTheUsersChosenBefore)
{
    engine.valuesAssignedByUser.set("customfield_5", peopleFieldMakersParse(R"([{"Id":"c","displayName":"Cy"}])"));
    const CreateFunc::Record record = build("multiuserpicker", R"({"defaultList":[{"id":"a"}]})");
    auto *picker = qobject_cast<UserPicker *>(record.get());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->userPickerArrayDataHolder.size(), 1);
    EXPECT_EQ(picker->userPickerArrayDataHolder.first().displayName, u"Cy"_qs);
    EXPECT_EQ(engine.dictionary["customfield_5"], peopleFieldMakersParse(R"([{"name":"c"}])"));
}

TEST_F(PeopleFieldMakersTest, AssetFieldsAreBuiltByTheirEntryAndSendTheKeptObjectsByKey)
{
    struct Case {
        const char *what;
        const char *entry;
        const char *kept;
        bool single;
        const char *rest;
        const char *webForm;
    };
    const std::vector<Case> cases = {
        {"one object", R"({"customFieldId":10010,"multiple":false})",
         R"({"Id":"2","anyObject":"K2","displayName":"Two"})", true, R"([{"key":"K2"}])", "K2"},
        {"several objects", R"({"customFieldId":10010})",
         R"([{"Id":"1","anyObject":"K1","displayName":"One"},{"Id":"2","anyObject":"K2","displayName":"Two"}])", false,
         R"([{"key":"K1"},{"key":"K2"}])", "K1,K2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CreateFunc form;
        form.viewMakers = &makers;
        form.valuesAssignedByUser.set("customfield_10010", peopleFieldMakersParse(c.kept));
        FieldViewArguments a;
        a.fieldType = QStringLiteral("text");
        a.fieldId = QStringLiteral("customfield_10010");
        a.field = peopleFieldMakersParse(R"({"fieldId":"customfield_10010","label":"Device","required":true,"requestTypeId":"12"})");
        a.insightConfiguration = Json::object().set("customFieldEntries", Json::array().append(peopleFieldMakersParse(c.entry)));
        const CreateFunc::Record record = form.createFieldView(a);
        auto *one = qobject_cast<InsightSingleUserPicker *>(record.get());
        auto *many = qobject_cast<InsightMultiUserPicker *>(record.get());
        ASSERT_TRUE(c.single ? one != nullptr : many != nullptr);
        EXPECT_EQ(c.single ? one->insightFieldId : many->insightFieldId, u"10010"_qs);
        EXPECT_TRUE(c.single ? one->requiredMarkShown() : many->requiredMarkShown());
        // The kept objects are shown and sent without asking the site for a default.
        EXPECT_EQ(form.dictionary["customfield_10010"], peopleFieldMakersParse(c.rest));
        EXPECT_EQ(form.paramArrayWithWebApi["customfield_10010"].stringValue(), QString::fromUtf8(c.webForm));
    }
}

} // namespace
