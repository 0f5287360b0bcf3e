#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/people/PeopleFieldMakers.h"
#include "form/fields/people/UserPicker.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Json;

Json parse(const char *text) { return Json::parse(QByteArray(text)); }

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
        a.field = parse(field);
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
        EXPECT_EQ(engine.dictionary[c.kind], parse(c.rest));
        EXPECT_EQ(engine.paramArrayWithWebApi[c.kind].stringValue(), QString::fromUtf8(c.webForm));
    }
}

TEST_F(PeopleFieldMakersTest, AFormBuiltAgainKeepsTheUsersChosenBefore)
{
    engine.valuesAssignedByUser.set("customfield_5", parse(R"([{"Id":"c","displayName":"Cy"}])"));
    const CreateFunc::Record record = build("multiuserpicker", R"({"defaultList":[{"id":"a"}]})");
    auto *picker = qobject_cast<UserPicker *>(record.get());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->userPickerArrayDataHolder.size(), 1);
    EXPECT_EQ(picker->userPickerArrayDataHolder.first().displayName, u"Cy"_qs);
    EXPECT_EQ(engine.dictionary["customfield_5"], parse(R"([{"name":"c"}])"));
}

} // namespace
