/*
 * Checks that the options a reply marks as selected are left out of a hidden data-feed field's
 * value and text, and taken once the field is shown. A scripted site gives one marked option, M,
 * to each options query. Four kinds of field record are built from the same request and loaded
 * twice, first hidden and then visible. After each load the test looks at two things that must
 * agree: the record's value and the text that kind displays. The site's address is stored before a
 * record is built, because the loads go there.
 */
#include "session/RestSiteTest.h"
#include "support/JsonText.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/ReadOnlyField.h"
#include "form/fields/datafeed/ReadOnlySingleSelectField.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kNFeedHiddenFieldRepliesOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// A data-feed field whose options are on their way when a rule hides it: the answer marks an
// option, which a shown field would take.
class NFeedHiddenFieldRepliesIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        // One scripted reply has to serve the whole test, which loads four kinds twice each.
        site.script("POST", kNFeedHiddenFieldRepliesOptionsPath,
                    Reply::json(R"({"options":[{"id":"M","values":["Marked"],"isSelected":true}],)"
                                R"("selectedOptions":[{"id":"M","values":["Marked"]}],"readonlyDisplay":"Marked"})"));
    }

    template <class Record>
    std::unique_ptr<NFeedFieldRecord> make(const char *kind)
    {
        FieldViewMakers::Request request;
        request.kind = QString::fromLatin1(kind);
        request.fieldId = QStringLiteral("customfield_1");
        request.field = parsed(R"({"fieldId":"customfield_1","label":"City","projectId":"10000","requestTypeId":"7",)"
                               R"("nFeedData":{"widgetConfiguration":{"widgetType":"SELECT"},)"
                               R"("directParentIds":["customfield_9"]}})");
        auto record = std::make_unique<Record>(request);
        // No form listens here, so reports go to an empty handler and the test reads value() from
        // the record itself.
        record->selection = [](const Json &) {};
        return record;
    }

    // Runs the event loop until the callback gives its result, for up to ten seconds. A timeout is
    // recorded as a failure and returned as false, the same as a load that reports failure, so the
    // caller's assertion stops the test either way.
    static bool load(NFeedFieldRecord &record)
    {
        std::optional<bool> done;
        record.nFeedOptionApiWithNFeedStringFieldsValues(parsed(R"({"customfield_9":["P"]})"),
                                                         [&done](bool ok) { done = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        return done.value_or(false);
    }

    // A field without a choice may hold null or an empty array, and both pass. A string or a
    // filled array does not.
    static bool holdsNothing(const Json &value) { return value.isNull() || (value.isArray() && value.size() == 0); }
};

TEST_F(NFeedHiddenFieldRepliesIntegrationTest, AnAnswerForAHiddenFieldIsNeitherShownNorSent)
{
    // The kinds expose their displayed text through different members, so each row pairs a builder
    // with its own reader. The casts in shown rely on make in the same row building a matching
    // type.
    struct Kind {
        const char *name;
        std::function<std::unique_ptr<NFeedFieldRecord>()> make;
        std::function<QString(const NFeedFieldRecord &)> shown;
    };
    const std::vector<Kind> kinds = {
        {"single choice", [this] { return make<SingleSelectnFeed>("nFeedsingleSelect"); },
         [](const NFeedFieldRecord &r) { return static_cast<const SingleSelectnFeed &>(r).shownValue(); }},
        {"several choices", [this] { return make<MultiSelectnFeed>("nFeedmultiSelect"); },
         [](const NFeedFieldRecord &r) { return static_cast<const MultiSelectnFeed &>(r).chipTexts().join(u','); }},
        {"read-only value", [this] { return make<ReadOnlySingleSelectField>("readonlysingleselect"); },
         [](const NFeedFieldRecord &r) { return static_cast<const ReadOnlyNFeedField &>(r).htmlString; }},
        {"read-only list", [this] { return make<ReadOnlyField>("readonly"); },
         [](const NFeedFieldRecord &r) { return static_cast<const ReadOnlyNFeedField &>(r).htmlString; }},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<NFeedFieldRecord> record = kind.make();
        // Hidden before the load starts, so the reply finds the field already hidden.
        record->setHidden(true);
        ASSERT_TRUE(load(*record));
        EXPECT_TRUE(holdsNothing(record->value())) << record->value().toText().toStdString();
        EXPECT_EQ(kind.shown(*record), QString());

        // Shown, the field takes what the answer marks, and sends it.
        record->setHidden(false);
        ASSERT_TRUE(load(*record));
        // The quotes belong to the search: they match the id "M" whatever JSON surrounds it, but
        // not the M that begins "Marked".
        EXPECT_TRUE(record->value().toText().contains(u"\"M\""_qs)) << record->value().toText().toStdString();
        EXPECT_EQ(kind.shown(*record), u"Marked"_qs);
    }
}

} // namespace
