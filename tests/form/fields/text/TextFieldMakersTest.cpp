#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewArguments.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/TextFieldMakers.h"
#include "form/fields/text/TextFieldView.h"
#include "site/Bundle.h"
#include "support/JsonText.h"
#include "support/TestServices.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using platform::Json;

// The engine with the text family's real records: what they hold when the form is built is
// recorded before any of them is ever drawn.
class TextFieldMakersTest : public ::testing::Test {
protected:
    TestServices services;
    FieldViewMakers makers;
    CreateFunc engine;

    void SetUp() override
    {
        Bundle::setLanguage(QStringLiteral("en"));
        DatePicker::setDeviceCalendar(QLocale(QStringLiteral("en_US")), QTimeZone::utc());
        TextFieldMakers::install(makers);
        engine.viewMakers = &makers;
    }
    void TearDown() override { DatePicker::setDeviceCalendar(std::nullopt, std::nullopt); }

    CreateFunc::Record editField(const char *configuration, const Json &current, const char *metadata = "[]")
    {
        return engine.createSystemFieldView(nullptr, parsed(configuration), QStringLiteral("10000"),
                                            QStringLiteral("2"), QStringLiteral("5"), current, parsed(metadata),
                                            Json::array());
    }

    // The field's entries in the REST, web-form, kept and data-feed maps.
    QList<Json> entries(const char *fieldId) const
    {
        const QString id = QString::fromUtf8(fieldId);
        return {engine.dictionary[id], engine.paramArrayWithWebApi[id], engine.valuesAssignedByUser[id],
                engine.nFeedStringFieldsValues[id]};
    }
};

TEST_F(TextFieldMakersTest, ADefaultIsRecordedWhenTheFormIsBuiltAndTheTitleFallsBackToTheName)
{
    FieldViewArguments a;
    a.fieldType = QStringLiteral("summary");
    a.fieldId = QStringLiteral("summary");
    a.field = parsed(R"({"fieldId":"summary","name":"Subject","required":true,"defaultValue":{"value":"x"}})");
    const CreateFunc::Record record = engine.createFieldView(a);
    ASSERT_TRUE(record);
    EXPECT_EQ(entries("summary"), (QList<Json>{Json("x"), Json("x"), Json("x"), parsed(R"(["x"])")}));
    const auto *text = dynamic_cast<TextFieldView *>(record.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->titleLabel, std::optional<QString>(QStringLiteral("Subject")));
}

TEST_F(TextFieldMakersTest, ADateReachesTheRestAndWebFormBodiesInTheirOwnFormats)
{
    FieldViewArguments a;
    a.fieldType = QStringLiteral("duedate");
    a.fieldId = QStringLiteral("duedate");
    a.field = parsed(R"({"fieldId":"duedate","label":"Due","defaultObject":1741132800000})");
    engine.createFieldView(a);
    EXPECT_EQ(engine.dictionary["duedate"], Json("2025-03-05"));
    EXPECT_EQ(engine.paramArrayWithWebApi["duedate"], Json("05/Mar/2025"));
}

TEST_F(TextFieldMakersTest, AnEditedSummaryStartsFromTheRequestsValue)
{
    // The request's own value is sent as it stands, but it is not the user's: an edit left
    // unsaved keeps nothing of it for the next form, which shows the site's value then.
    editField(R"({"id":"summary","label":"Summary"})", Json("Printer"));
    EXPECT_EQ(entries("summary"), (QList<Json>{Json("Printer"), Json("Printer"), Json(), parsed(R"(["Printer"])")}));

    // A value that is no text gives no default: nothing to record.
    editField(R"({"id":"description"})", Json(5));
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("description")));
}

TEST_F(TextFieldMakersTest, AnEditedDueDateIsNotRecordedUntilTheUserChangesIt)
{
    const char *metadata = R"([{"fieldId":"duedate","fieldType":"duedate","label":"Due"}])";
    // 5 March 2025, 00:00 UTC: the request's own date, which an edit does not send back untouched.
    editField(R"({"id":"duedate"})", Json(qint64(1741132800000)), metadata);
    EXPECT_EQ(entries("duedate"), (QList<Json>{Json(), Json(), Json(), parsed(R"(["2025-03-05"])")}));

    CreateFunc other;
    other.viewMakers = &makers;
    for (const Json &none : {Json(), Json("2025-03-05"), Json(1.5)}) {
        other.createSystemFieldView(nullptr, parsed(R"({"id":"duedate"})"), QStringLiteral("10000"), QString(),
                                    QString(), none, parsed(metadata), Json::array());
        EXPECT_FALSE(other.dictionary.contains(QStringLiteral("duedate"))) << none.dump().constData();
        EXPECT_FALSE(other.paramArrayWithWebApi.contains(QStringLiteral("duedate")));
    }
}

} // namespace
