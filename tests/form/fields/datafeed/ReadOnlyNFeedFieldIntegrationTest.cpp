#include "session/RestSiteTest.h"
#include "support/JsonText.h"

#include "AddonServiceRoutes.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/ReadOnlyField.h"
#include "form/fields/datafeed/ReadOnlySingleSelectField.h"
#include "platform/ui/Fonts.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;
using Accessory = ReadOnlyNFeedField::Accessory;

constexpr const char *kReadOnlyNFeedFieldOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";
const std::string kCloudOptions =
    std::string(testsite::AddonServiceRoutes::kDataFeedServicePath) + "/api/items-options/v2/portal/customfield_1";

// The read-only data-feed fields of a form, loading from the fake site or the add-on's
// cloud service.
class ReadOnlyNFeedFieldIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
    }

    void useCloud()
    {
        storeSite(cloudUrl());
        services->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                                 toQString(cloudSite().url() + testsite::AddonServiceRoutes::kDataFeedServicePath));
    }

    template <class Record>
    std::unique_ptr<Record> field(const char *kind, const char *nFeedData = R"({"directParentIds":[]})")
    {
        FieldViewMakers::Request request;
        request.kind = QString::fromLatin1(kind);
        request.fieldId = QStringLiteral("customfield_1");
        request.field = parsed(std::string(R"({"fieldId":"customfield_1","label":"Total","projectId":"10000",)")
                               + R"("requestTypeId":"7","nFeedData":)" + nFeedData + "}");
        auto record = std::make_unique<Record>(request);
        record->selection = [this](const Json &value) { reports.append(value.toText()); };
        record->action = [this](bool) { ++taps; };
        return record;
    }

    std::unique_ptr<ReadOnlyField> listField(const char *nFeedData = R"({"directParentIds":[]})")
    {
        return field<ReadOnlyField>("readonly", nFeedData);
    }
    std::unique_ptr<ReadOnlySingleSelectField> singleField(const char *nFeedData = R"({"directParentIds":[]})")
    {
        return field<ReadOnlySingleSelectField>("readonlysingleselect", nFeedData);
    }

    // Whether the load ended in an answer it applied.
    static bool load(ReadOnlyNFeedField &record, const std::optional<Json> &values = std::nullopt)
    {
        std::optional<bool> done;
        record.nFeedOptionApiWithNFeedStringFieldsValues(values, [&done](bool ok) { done = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        return done.value_or(false);
    }

    Json sentBody(size_t index) const
    {
        const auto sent = site.requestsTo(kReadOnlyNFeedFieldOptionsPath);
        return index < sent.size() ? parsed(sent[index].body) : Json();
    }

    QStringList reports;
    int taps = 0;
};

TEST_F(ReadOnlyNFeedFieldIntegrationTest, TheListFieldReportsTheSelectedIdsOnlyWhenTheReplyListsOptions)
{
    struct Case {
        const char *what;
        const char *reply;
        const char *reported;
        Accessory accessory;
        QString shown;
    };
    const std::vector<Case> cases{
        {"ids without a display", R"({"options":[{"id":"1","values":["One"]}],"selectedOptions":[{"id":"10","values":["Ten"]}]})",
         R"([{"id":"10"}])", Accessory::ViewNothing, QString()},
        {"a display", R"({"options":[{"id":"1","values":["One"]}],"selectedOptions":[{"id":"10"},{"id":"11"}],)"
                      R"("readonlyDisplay":"Plain words"})",
         R"([{"id":"10"},{"id":"11"}])", Accessory::ViewPage, QStringLiteral("Plain words")},
        {"no options", R"({"options":[],"selectedOptions":[{"id":"10"}],"readonlyDisplay":"<p>Total</p>"})", "[]",
         Accessory::ViewNothing, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(c.reply), 1);
        auto record = listField();
        EXPECT_FALSE(record->takesTaps());
        EXPECT_EQ(load(*record), true);
        EXPECT_EQ(reports, QStringList{QString::fromLatin1(c.reported)});
        EXPECT_EQ(record->accessory(), c.accessory);
        EXPECT_EQ(record->htmlString, c.shown);
        // Whatever the list shows, it is a page behind "view", never text in the field.
        EXPECT_FALSE(record->hasShownText());
        EXPECT_TRUE(record->takesTaps());
    }
    // The list field asks with the flat query and nothing else.
    EXPECT_EQ(sentBody(0).toText(),
              QStringLiteral(R"({"customFieldId":"customfield_1","userInput":"","view":"EDIT","fieldContext":)"
                             R"({"isJsd":"true","projectKey":"10000","requestTypeId":"7"},)"
                             R"("formData":{"customfield_1":[]},"startIndex":0})"));
}

TEST_F(ReadOnlyNFeedFieldIntegrationTest, TheSingleFieldShowsHtmlBehindViewAndPlainTextInTheField)
{
    struct Case {
        const char *display;
        bool page;
    };
    const std::vector<Case> cases{{"<p>Total</p>", true},     {"<b>a</b>\n<i>b</i>", true}, {"Total", false},
                                  {" <p>x</p>", false},       {"<P>x</P>", false},          {"<p>x</p> ", false},
                                  {"<p>x</p>\n", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        reports.clear();
        Json reply = parsed(R"({"options":[{"id":"7","values":["Seven"]},{"id":"8","values":["Eight"]}]})");
        reply.set("readonlyDisplay", Json(QString::fromUtf8(c.display)));
        site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(reply.dump().toStdString()), 1);
        auto record = singleField();
        EXPECT_EQ(load(*record), true);
        ASSERT_EQ(reports.size(), 1);
        const Json reported = parsed(reports[0].toStdString());
        EXPECT_EQ(reported["id"], Json("7"));
        EXPECT_EQ(reported["singleLabel"], Json(QString::fromUtf8(c.display)));
        EXPECT_EQ(record->accessory(), c.page ? Accessory::ViewPage : Accessory::Blank);
        EXPECT_EQ(record->hasShownText(), !c.page);
        if (!c.page) {
            const platform::AttributedString &text = record->attributedValue();
            EXPECT_EQ(text.font(QFont()).family(), platform::Fonts::named(QStringLiteral("Palatino-Roman"), 16).family());
            EXPECT_EQ(text.color(Qt::black), QColor(QStringLiteral("#42526E")));
        }
    }
    EXPECT_FALSE(ReadOnlyNFeedField::isHtml(QStringLiteral("<p>x</p")));
}

TEST_F(ReadOnlyNFeedFieldIntegrationTest, NothingFoundOrAFailureReportsNoneAndLeavesAGreyViewThatTakesTaps)
{
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(R"({"options":[{"id":"7","values":["Seven"]}],"readonlyDisplay":"Total"})"),
                1);
    auto record = singleField();
    EXPECT_EQ(load(*record), true);
    ASSERT_TRUE(record->hasShownText());

    // The form's values changed and the add-on no longer answers: the old total must not
    // stay on screen while nothing is sent for it.
    reports.clear();
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::empty(500), 1);
    EXPECT_EQ(load(*record), false);
    EXPECT_EQ(reports, QStringList{QStringLiteral("null")});
    EXPECT_FALSE(record->hasShownText());
    EXPECT_TRUE(record->htmlString.isEmpty());
    EXPECT_EQ(record->accessory(), Accessory::ViewNothing);
    EXPECT_TRUE(record->takesTaps());

    reports.clear();
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(R"({"options":[],"readonlyDisplay":"Total"})"), 1);
    EXPECT_EQ(load(*record), true);
    EXPECT_EQ(reports, QStringList{QStringLiteral("null")});
    EXPECT_EQ(record->accessory(), Accessory::ViewNothing);
    EXPECT_TRUE(record->takesTaps());
}

TEST_F(ReadOnlyNFeedFieldIntegrationTest, AParentlessFieldAsksAgainOnceEmptiedAndAFieldWithParentsWaitsForThem)
{
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(R"({"options":[{"id":"7","values":["Seven"]}],"readonlyDisplay":"Total"})"));
    auto parentless = singleField();
    EXPECT_EQ(load(*parentless), true);
    // A reset asks for nothing; the engine that emptied the field asks for the site's value.
    parentless->resetView();
    EXPECT_FALSE(parentless->hasShownText());
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(kReadOnlyNFeedFieldOptionsPath).size(), 1u);
    parentless->askForSiteValue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kReadOnlyNFeedFieldOptionsPath).size() == 2 && !parentless->isLoading(); }, 10000));
    EXPECT_EQ(sentBody(1)["formData"].toText(), QStringLiteral(R"({"customfield_1":[]})"));
    EXPECT_TRUE(parentless->hasShownText());

    // A field with parents is not reloaded by a reset; the form's values for its parents
    // travel with the load the engine starts after a parent's change.
    auto child = listField(R"({"directParentIds":["customfield_9"]})");
    child->containerViewPressed();
    EXPECT_EQ(taps, 0);
    child->resetView();
    child->askForSiteValue();
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(kReadOnlyNFeedFieldOptionsPath).size(), 2u);
    EXPECT_EQ(load(*child, parsed(R"({"customfield_9":["5"],"customfield_1":["A"]})")), true);
    EXPECT_EQ(sentBody(2)["formData"].toText(), QStringLiteral(R"({"customfield_1":["A"],"customfield_9":["5"]})"));
    child->containerViewPressed();
    EXPECT_EQ(taps, 1);
}

TEST_F(ReadOnlyNFeedFieldIntegrationTest, OnACloudSiteTheFirstOptionsLabelShowsAndCountsOnlyWhenItIsAResult)
{
    useCloud();
    struct Case {
        const char *what;
        Reply reply;
        const char *reported;
        QString shown;
        Accessory accessory;
        bool completed;
    };
    const std::vector<Case> cases{
        {"a result", Reply::json(R"({"options":[{"id":"a1","label":"Total 12","isNoResultTemplate":false},)"
                                 R"({"id":"a2","label":"Other","isNoResultTemplate":false}]})"),
         R"({"id":"a1","singleLabel":"Total 12"})", QStringLiteral("Total 12"), Accessory::Blank, true},
        {"a placeholder", Reply::json(R"({"options":[{"id":"n","label":"<p>Nothing yet</p>","isNoResultTemplate":true}]})"),
         "null", QStringLiteral("<p>Nothing yet</p>"), Accessory::ViewPage, true},
        {"no options", Reply::json(R"({"options":[]})"), "null", QString(), Accessory::ViewNothing, true},
        {"a failure", Reply::empty(502), "null", QString(), Accessory::ViewNothing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        cloudSite().clearRequests();
        cloudSite().script("GET", kCloudOptions, c.reply, 1);
        auto record = singleField(R"({"jwtToken":"JWT t0k","dependenciesResult":{"itemDependencies":["d1","d2","d3"]}})");
        EXPECT_EQ(load(*record, parsed(R"({"d1":["a","b"],"d2":["c"],"d3":[]})")), c.completed);
        EXPECT_EQ(reports, QStringList{QString::fromLatin1(c.reported)});
        EXPECT_EQ(record->htmlString, c.shown);
        EXPECT_EQ(record->accessory(), c.accessory);
        // However the service answers, the field ends touchable.
        EXPECT_TRUE(record->takesTaps());
        const auto sent = cloudSite().requestsTo(kCloudOptions);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].query, "projectId=10000&ticketTypeId=7&parentIds=d1,d2&d1=a&d2=c");
        EXPECT_EQ(sent[0].header("authorization"), "JWT t0k");
    }
}

// A reset is what a rule that hides the field sends: a value the field no longer shows must
// not stay in the form to be sent.
TEST_F(ReadOnlyNFeedFieldIntegrationTest, AResetOfAFieldWithParentsEmptiesItAndReportsNothing)
{
    site.script("POST", kReadOnlyNFeedFieldOptionsPath,
                Reply::json(R"({"options":[{"id":"7","values":["Seven"]}],"selectedOptions":[{"id":"7","values":["Seven"]}],)"
                            R"("readonlyDisplay":"Total 7"})"));
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "list" : "single");
        const char *withParents = R"({"directParentIds":["customfield_9"]})";
        std::unique_ptr<ReadOnlyNFeedField> record;
        if (list)
            record = listField(withParents);
        else
            record = singleField(withParents);
        ASSERT_EQ(load(*record, parsed(R"({"customfield_9":["5"]})")), true);
        ASSERT_FALSE(reports.isEmpty());
        ASSERT_NE(reports.last(), QStringLiteral("null")) << "the loaded value was reported";
        reports.clear();
        record->resetView();
        EXPECT_FALSE(record->hasShownText());
        EXPECT_EQ(record->htmlString, QString());
        EXPECT_TRUE(reports.isEmpty()) << "a reset reports nothing";
        EXPECT_TRUE(record->value().isNull() || record->value() == platform::Json::array())
            << record->value().dump().data();
    }
}

} // namespace
