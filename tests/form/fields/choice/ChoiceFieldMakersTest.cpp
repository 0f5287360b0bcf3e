#include "ChoiceFieldsFixture.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/ChoiceFieldMakers.h"

namespace {

using platform::Json;

class ChoiceFieldMakersTest : public ChoiceFieldsFixture {
protected:
    std::shared_ptr<FieldRecord> make(const char *view, const char *field, const char *kept)
    {
        FieldViewMakers makers;
        ChoiceFieldMakers::install(makers);
        FieldViewMakers::Request request;
        request.view = QString::fromUtf8(view);
        request.fieldId = u"customfield_1"_qs;
        request.field = parse(field);
        if (kept)
            request.kept = parse(kept);
        auto record = makers.make(request);
        record->installSelection([this](const Json &value) { reports.append(value); });
        return record;
    }
};

TEST_F(ChoiceFieldMakersTest, InlineAndCascadingFieldsTakeTheirKeptChoiceByTheFormsId)
{
    const char *options = R"({"fieldId":"other","values":[{"id":"1","value":"One","children":[{"id":"11","value":"Eleven"}]},
        {"id":"2","value":"Two","selected":true,"children":[{"id":"21","value":"Twenty-one","selected":true}]}]})";
    struct Case {
        const char *view;
        const char *kept;
        const char *report;
    };
    const QList<Case> cases{
        {"radioBox", R"({"value":"1","label":"One"})", R"({"value":"1","label":"One"})"},
        {"radioBox", nullptr, R"({"value":"2","label":"Two","selected":true})"},
        {"checkBox", R"([{"value":"1","label":"One"}])", R"([{"value":"1","label":"One"}])"},
        // A kept value of another type is no kept choice.
        {"checkBox", R"({"value":"1"})", R"([{"value":"2","label":"Two","selected":true}])"},
        {"cascadingPicker", R"([{"value":"1","label":"One"},{"value":"11","label":"Eleven"}])",
         R"([{"value":"1","label":"One"},{"value":"11","label":"Eleven"}])"},
        // The engine keeps a parent without a child with a null beside it.
        {"cascadingPicker", R"([{"value":"1","label":"One"},null])", R"([{"value":"1","label":"One"},null])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + (c.kept ? c.kept : "-"));
        reports.clear();
        auto record = make(c.view, options, c.kept);
        EXPECT_EQ(record->kind(), QString::fromUtf8(c.view));
        EXPECT_EQ(record->id(), u"customfield_1"_qs);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.last().toText(), QString::fromUtf8(c.report));
    }
}

// The form a reload rebuilds hands each field what it held; an option the site no longer
// offers would be refused, or taken for another one.
TEST_F(ChoiceFieldMakersTest, AKeptChoiceStandsForWhatTheOptionsStillOfferAndElseTheFieldIsFresh)
{
    const char *options = R"({"fieldId":"other","values":[{"id":"1","value":"One","children":[{"id":"11","value":"Eleven"}]},
        {"id":"2","value":"Two","selected":true,"children":[{"id":"21","value":"Twenty-one","selected":true}]}]})";
    struct Case {
        const char *view;
        const char *kept;
        const char *report; // as the field reports with no kept choice when "fresh"
    };
    const QList<Case> cases{
        {"singleSelect", R"({"value":"1","label":"Uno"})", R"({"value":"1","label":"One"})"},
        {"singleSelect", R"({"value":"9","label":"Nine"})", "fresh"},
        {"radioBox", R"({"value":"1","label":"Uno"})", R"({"value":"1","label":"One"})"},
        {"radioBox", R"({"value":"9","label":"Nine"})", "fresh"},
        {"multiSelect", R"([{"value":"9","label":"Nine"},{"value":"1","label":"Uno"}])", R"([{"value":"1","label":"One"}])"},
        {"multiSelect", R"([{"value":"9","label":"Nine"}])", "fresh"},
        {"checkBox", R"([{"value":"9","label":"Nine"},{"value":"1","label":"Uno"}])", R"([{"value":"1","label":"One"}])"},
        {"checkBox", R"([{"value":"9","label":"Nine"}])", "fresh"},
        {"cascadingPicker", R"([{"value":"1","label":"Uno"},{"value":"11","label":"Once"}])",
         R"([{"value":"1","label":"One"},{"value":"11","label":"Eleven"}])"},
        {"cascadingPicker", R"([{"value":"1","label":"One"},{"value":"21","label":"Twenty-one"}])", "fresh"},
        {"cascadingPicker", R"([{"value":"9","label":"Nine"}])", "fresh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.kept);
        reports.clear();
        make(c.view, options, nullptr);
        ASSERT_FALSE(reports.isEmpty());
        const QString fresh = reports.last().toText();
        reports.clear();
        make(c.view, options, c.kept);
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last().toText(), std::string(c.report) == "fresh" ? fresh : QString::fromUtf8(c.report));
    }
}

} // namespace
