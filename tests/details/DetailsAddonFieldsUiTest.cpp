#include "DetailsScreenFixture.h"

#include "details/DetailMultiItems.h"
#include "details/DetailSingleItem.h"
#include "details/DetailSingleItemWebView.h"
#include "details/Details.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PaddingLabel.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StackView.h"
#include "ui/CustomImageView.h"

#include <QDir>
#include <QScrollArea>

#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;
using namespace Qt::StringLiterals;

Json detailsAddonFieldsParse(const QString &text) { return Json::parse(text.toUtf8()); }

const std::string kIssuePath = "/forms-service/request-details/issue/10010";
const std::string kDefinitionsPath = "/forms-service/request-details/project/10000/issueType/10002/bundled-fields";
const std::string kDetailsAddonFieldsFormsConfig = "/forms-service/request-details/project/10000/requestType/25/dynamic-forms-config";
const std::string kDetailsAddonFieldsDataFeedPage = "/plugins/servlet/data-feed/panel";
const std::string kDataFeedValues = "/datafeed-service/api/items-values/v2/portal/issue/10010";
const QString kDynamicFields = u"com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields"_s;

using Results = QList<platform::Settled<Json, HttpErrorHandler>>;

platform::Settled<Json, HttpErrorHandler> answered(const QString &json) { return {detailsAddonFieldsParse(json), std::nullopt}; }
platform::Settled<Json, HttpErrorHandler> failed() { return {std::nullopt, HttpErrorHandler(500, u"down"_s)}; }

// A configuration of these field ids.
QList<Json> configured(const QStringList &ids)
{
    QList<Json> fields;
    for (const QString &id : ids)
        fields << Json::object().set("fieldId", Json(id));
    return fields;
}

class DetailsAddonFieldsTest : public DetailsScreenFixture<> {
protected:
    // A cloud site whose add-on services, the data feed's too, are the cloud fake site's.
    testsite::FakeSite &useCloud()
    {
        testsite::FakeSite &cloud = DetailsScreenFixture::useCloud();
        services->settings().set(u"nFeedCloudServiceURL"_s, cloudUrl() + u"/datafeed-service"_s);
        return cloud;
    }

    // What each row of the details tab shows, chips once they are laid out: "# title" for a
    // section title, "-" for a separator.
    QStringList rows(Details *details)
    {
        services->clock().advance(200);
        QStringList shown;
        for (QWidget *row : details->detailStackView->arrangedSubviews()) {
            if (auto *single = qobject_cast<DetailSingleItem *>(row)) {
                shown << single->labelFieldTitle()->text() + u": "_s + single->shownContent().string()
                             + (single->imageView()->isVisible() ? u" (avatar)"_s : QString());
            } else if (auto *web = qobject_cast<DetailSingleItemWebView *>(row)) {
                shown << u"web "_s + web->labelFieldTitle()->text();
            } else if (auto *chips = qobject_cast<DetailMultiItems *>(row)) {
                QStringList titles;
                for (const DetailDataHolder &item : chips->array)
                    titles << item.title.value_or(QString());
                shown << u"chips %1: %2"_s.arg(chips->labelFieldTitle()->text(), titles.join(u','))
                             + (chips->cells().size() == titles.size() ? QString() : u" (not laid out)"_s)
                             + (chips->hideRemoveButton ? QString() : u" (removable)"_s);
            } else if (auto *title = qobject_cast<platform::PaddingLabel *>(row)) {
                shown << u"# "_s + title->text();
            } else if (row->objectName() == u"separator"_s) {
                shown << u"-"_s;
            } else {
                shown << u"."_s;
            }
        }
        return shown;
    }

    // The rows an empty tab gets from one render.
    QStringList render(Details *details, const Results &results, const QList<Json> &fields)
    {
        details->detailStackView->removeAllArrangedSubviews();
        details->renderExtenderFields(results, fields);
        return rows(details);
    }
};

// The demo request's extender rows, in the configuration's order.
const QStringList kDemoExtenderRows = {
    u"Meeting room: Room B-204, second floor"_s,
    u"Seats needed: 4"_s,
    u"# Devices"_s,
    u"Model: ThinkPad X1 Carbon"_s,
    u"Serial number: PF2XK9"_s,
    u"chips Kind: Laptop"_s,
    u"-"_s,
    u"# Devices"_s,
    u"Model: Dell U2720Q"_s,
    u"Serial number: None"_s,
    u"chips Kind: Monitor,Docking station"_s,
    u"-"_s,
    u"chips Equipment in the room: Projector,Whiteboard"_s,
    u"chips Cost owner: Research"_s,
};

TEST_F(DetailsAddonFieldsTest, ACloudRequestShowsTheExtendersFieldsAndTheDataFeedsValuesBelowItsOwn)
{
    testsite::FakeSite &cloud = useCloud();
    Details *details = load();

    const auto issue = cloud.requestsTo(kIssuePath);
    const auto definitions = cloud.requestsTo(kDefinitionsPath);
    ASSERT_EQ(issue.size(), 1u);
    ASSERT_EQ(definitions.size(), 1u);
    EXPECT_EQ(issue[0].queryValue("expand"), "renderedFields");
    EXPECT_EQ(issue[0].queryValue("fields"), "customfield_10600,customfield_10601,customfield_10602,customfield_10603,");
    EXPECT_EQ(issue[0].queryValue("properties"),
              "com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields,"
              "com.intenso.jira.plugins.zav-izizavur__wereDynamicFieldsSavedInIssue,"
              "com.intenso.jira.plugins.zav-izizavur__attachmentsUploadStatus,"
              "com.deviniti.extension.bundledfield_12");
    EXPECT_EQ(issue[0].header("authorization"), "JWT abc");
    EXPECT_EQ(definitions[0].header("authorization"), "JWT abc");

    const auto values = cloud.requestsTo(kDataFeedValues);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].header("authorization"),
              "JWT eyJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJuZmVlZCJ9.c2lnbmF0dXJl") << "the token of the panel's page";

    // The two chains answer in either order; each one's rows stand together below the portal's.
    const QStringList shown = rows(details);
    const qsizetype extender = shown.indexOf(kDemoExtenderRows.first());
    ASSERT_GE(extender, 0) << shown.join(u" | ").toStdString();
    EXPECT_EQ(shown.mid(extender, kDemoExtenderRows.size()), kDemoExtenderRows);
    const QStringList dataFeedRows = {u"Cost centre: CC-4711 Research"_s, u"Supplier: Acme Ltd"_s,
                                      u"web Delivery notes"_s};
    const qsizetype dataFeed = shown.indexOf(dataFeedRows.first());
    ASSERT_GE(dataFeed, 0);
    EXPECT_EQ(shown.mid(dataFeed, dataFeedRows.size()), dataFeedRows);
    EXPECT_TRUE(dataFeed + dataFeedRows.size() == extender || extender + kDemoExtenderRows.size() == dataFeed);
    EXPECT_GT(extender, shown.indexOf(u"Operating system: Ubuntu 24.04"_s)) << "below the request's own fields";
    EXPECT_EQ(std::max(dataFeed + dataFeedRows.size(), extender + kDemoExtenderRows.size()), shown.size());
    details->scrollView->ensureWidgetVisible(details->detailStackView->arrangedSubviews().last());
    grab(u"addon-fields-cloud"_s);
}

TEST_F(DetailsAddonFieldsTest, WithoutConfiguredFieldsOrWithTheIssueRefusedNoExtenderRowIsShown)
{
    testsite::FakeSite &cloud = useCloud();
    struct Case {
        const char *what;
        std::string path;
        Reply reply;
        std::string fields;
    };
    const std::vector<Case> cases = {
        {"no configured field: both asked all the same", kDetailsAddonFieldsFormsConfig,
         Reply::json(R"({"configuration":{"fields":[]}})"), ""},
        {"the saved values refused", kIssuePath, Reply::json(R"({"message":"down"})", 500),
         "customfield_10600,customfield_10601,customfield_10602,customfield_10603,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cloud.clearScripts();
        cloud.clearRequests();
        cloud.script("GET", c.path, c.reply);
        Details *details = load();
        ASSERT_EQ(cloud.requestsTo(kIssuePath).size(), 1u);
        EXPECT_EQ(cloud.requestsTo(kIssuePath)[0].queryValue("fields"), c.fields);
        EXPECT_EQ(cloud.requestsTo(kDefinitionsPath).size(), 1u);
        const QStringList shown = rows(details);
        // The SLA section closes with a separator of its own.
        EXPECT_EQ(shown.count(u"-"_s), 1);
        for (const QString &row : kDemoExtenderRows) {
            if (row != u"-"_s) {
                EXPECT_FALSE(shown.contains(row)) << row.toStdString();
            }
        }
        EXPECT_TRUE(shown.contains(u"Supplier: Acme Ltd"_s)) << "the data feed goes its own way";
        navigation->dismiss(false);
    }
}

TEST_F(DetailsAddonFieldsTest, BundleRowsFollowTheirDefinitionAndTheSavedRows)
{
    Details *details = show();
    const QString subfields =
        uR"({"plain":{"label":{"visible":true,"value":"Plain"}},
             "hidden":{"name":"Hidden name","label":{"visible":false,"value":"Hidden"}},
             "named":{"name":"Its name","label":{"visible":true,"value":""}},
             "choice":{"label":{"visible":true,"value":"Choice"},
                       "options":[{"key":1,"value":"One"},{"key":2,"value":"Two"},{"value":"No key"}]}})"_s;
    const QString layout = uR"([{"i":"plain"},{"i":"hidden"},{"i":"named"},{"i":"choice"},{"i":"gone"}])"_s;
    const QString definitions = uR"([{"id":1,"name":"Wrong","subfields":%1,"layout":%2},
                                     {"id":12,"name":"Devices","subfields":%1,"layout":%2}])"_s.arg(subfields, layout);
    const auto issueWith = [](const QString &saved) {
        return answered(uR"({"fields":{"bundledField_12":"kept"},"properties":{
            "com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields":
                {"fields":[{"key":"bundledField_12","label":"Fallen back"}]},
            "com.deviniti.extension.bundledfield_12":%1}})"_s.arg(saved));
    };
    struct Case {
        const char *what;
        QString saved;
        QString definitions;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"two rows, each titled and closed, bundle 12 and not bundle 1",
         uR"({"plain":["a",5],"hidden":["x","y"],"named":["",""],"choice":[[1,2],[7]]})"_s, definitions,
         {u"# Devices"_s, u"Plain: a"_s, u": x"_s, u"Its name: None"_s, u"chips Choice: One,Two"_s, u"-"_s,
          u"# Devices"_s, u"Plain: 5"_s, u": y"_s, u"Its name: None"_s, u"chips Choice: None"_s, u"-"_s}},
        {"a choice as a bare integer, as a text and as nothing",
         uR"({"choice":[2,"1",null],"plain":[true,2.5,[]]})"_s, definitions,
         {u"# Devices"_s, u"Plain: None"_s, u": None"_s, u"Its name: None"_s, u"chips Choice: Two"_s, u"-"_s,
          u"# Devices"_s, u"Plain: None"_s, u": None"_s, u"Its name: None"_s, u"chips Choice: None"_s, u"-"_s,
          u"# Devices"_s, u"Plain: None"_s, u": None"_s, u"Its name: None"_s, u"chips Choice: None"_s, u"-"_s}},
        {"a row past a subfield's saved list shows None", uR"({"plain":["a","b"],"choice":[[1]]})"_s, definitions,
         {u"# Devices"_s, u"Plain: a"_s, u": None"_s, u"Its name: None"_s, u"chips Choice: One"_s, u"-"_s,
          u"# Devices"_s, u"Plain: b"_s, u": None"_s, u"Its name: None"_s, u"chips Choice: None"_s, u"-"_s}},
        {"a first entry that is no list shows nothing and does not fall back", uR"({"plain":"a"})"_s, definitions, {}},
        {"no saved rows at all shows nothing", uR"({})"_s, definitions, {}},
        {"no saved value falls back to the dynamic row", u"null"_s, definitions, {u"Fallen back: kept"_s}},
        {"no definition of that number falls back", uR"({"plain":["a"]})"_s, uR"([{"id":1,"subfields":{},"layout":[]}])"_s,
         {u"Fallen back: kept"_s}},
        {"a definition without a layout falls back", uR"({"plain":["a"]})"_s, uR"([{"id":12,"subfields":{}}])"_s,
         {u"Fallen back: kept"_s}},
        {"a subfield the layout places twice shows once a row", uR"({"plain":["a"],"choice":[[2]]})"_s,
         uR"([{"id":12,"name":"Devices","subfields":%1,"layout":[{"i":"choice"},{"i":"plain"},{"i":"choice"}]}])"_s.arg(
             subfields),
         {u"# Devices"_s, u"chips Choice: Two"_s, u"Plain: a"_s, u"-"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render(details, {issueWith(c.saved), answered(c.definitions)}, configured({u"bundledField_12"_s})),
                  c.rows);
    }
    // However many rows were saved, the tab shows the first hundred.
    QStringList saved;
    QStringList shown;
    for (int row = 0; row < 150; ++row) {
        saved << u"\"r%1\""_s.arg(row);
        if (row < 100)
            shown << u"# Devices"_s << u"Plain: r%1"_s.arg(row) << u"-"_s;
    }
    const QString onlyPlain = uR"([{"id":12,"name":"Devices","subfields":%1,"layout":[{"i":"plain"}]}])"_s.arg(subfields);
    EXPECT_EQ(render(details, {issueWith(u"{\"plain\":[%1]}"_s.arg(saved.join(u','))), answered(onlyPlain)},
                     configured({u"bundledField_12"_s})),
              shown);
    // Definitions that failed leave the dynamic rows.
    EXPECT_EQ(render(details, {issueWith(u"{\"plain\":[\"a\"]}"_s), failed()}, configured({u"bundledField_12"_s})),
              QStringList{u"Fallen back: kept"_s});
}

TEST_F(DetailsAddonFieldsTest, DynamicFieldsShowTheRowTheirValueCallsFor)
{
    Details *details = show();
    struct Case {
        const char *what;
        QString value;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"text", u"\"Room 4\""_s, {u"Room: Room 4"_s}},
        {"integer", u"4"_s, {u"Room: 4"_s}},
        {"list", uR"([{"value":"A"},"B"])"_s, {u"chips Room: A,B"_s}},
        {"object", uR"({"name":"Research","id":"7"})"_s, {u"chips Room: Research"_s}},
        {"empty text", u"\"\""_s, {}},
        {"fraction", u"2.5"_s, {}},
        {"truth value", u"true"_s, {}},
        {"null", u"null"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto issue = answered(uR"({"fields":{"customfield_10600":%1},"properties":{"%2":{"fields":[
            {"key":"customfield_10600","label":"Room"},{"key":"customfield_10699","label":"Other"},{"label":"No key"}]}}})"_s
                                        .arg(c.value, kDynamicFields));
        EXPECT_EQ(render(details, {issue, answered(u"[]"_s)}, configured({u"customfield_10600"_s})), c.rows);
    }

    // A field saved twice shows twice, a field the add-on did not save not at all, and rows
    // show no avatar; a failed first answer or no configured field shows nothing.
    const auto issue = answered(uR"({"fields":{"customfield_10600":"x"},"properties":{"%1":{"fields":[
        {"key":"customfield_10600","label":"One"},{"key":"customfield_10600"}]}}})"_s.arg(kDynamicFields));
    EXPECT_EQ(render(details, {issue, failed()}, configured({u"customfield_10601"_s, u"customfield_10600"_s})),
              (QStringList{u"One: x"_s, u": x"_s}));
    EXPECT_EQ(render(details, {failed(), answered(u"[]"_s)}, configured({u"customfield_10600"_s})), QStringList());
    EXPECT_EQ(render(details, {issue, answered(u"[]"_s)}, {}), QStringList());
}

TEST_F(DetailsAddonFieldsTest, DataFeedValuesAreAskedWithThePagesTokenAndShownAsPagesOrText)
{
    testsite::FakeSite &cloud = useCloud();
    const auto pageWith = [](const std::string &meta) {
        return Reply::html("<!DOCTYPE html><html><head>" + meta + "</head><body></body></html>");
    };
    struct Case {
        const char *what;
        Reply page;
        std::vector<Reply> values;
        std::string authorization;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"a paragraph is a page, marked-up words are text",
         pageWith(R"(<meta name="jwtToken" content="abc">)"),
         {Reply::json(R"({"itemsValues":[{"name":"Notes","values":["<p>x</p>"]},
                                         {"name":"Cost centre","values":["<b>CC-4711</b> Research","ignored"]},
                                         {"values":[7]}]})")},
         "JWT abc",
         {u"web Notes"_s, u"Cost centre: CC-4711 Research"_s, u": "_s}},
        {"no token on the page: nothing asked", pageWith("<title>x</title>"), {}, "", {}},
        {"the page refused", Reply::json("{}", 500), {}, "", {}},
        {"the values refused", pageWith(R"(<meta name="jwtToken" content="abc">)"),
         {Reply::json(R"({"message":"down"})", 500)}, "JWT abc", {}},
        {"no values", pageWith(R"(<meta name="jwtToken" content="abc">)"), {Reply::json(R"({"other":[]})")}, "JWT abc",
         {}},
    };
    // Only the data feed's rows are looked at: the extender's configuration is left empty,
    // and the tab of a page without a token is what each case adds its rows to.
    const auto onlyTheDataFeed = [&cloud] {
        cloud.clearScripts();
        cloud.script("GET", kDetailsAddonFieldsFormsConfig, Reply::json(R"({"configuration":{"fields":[]}})"));
    };
    onlyTheDataFeed();
    cloud.script("GET", kDetailsAddonFieldsDataFeedPage, pageWith(""));
    const QStringList portalRows = rows(load());
    navigation->dismiss(false);
    ASSERT_TRUE(portalRows.contains(u"Operating system: Ubuntu 24.04"_s));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        onlyTheDataFeed();
        cloud.clearRequests();
        cloud.script("GET", kDetailsAddonFieldsDataFeedPage, c.page);
        for (const Reply &reply : c.values)
            cloud.script("GET", kDataFeedValues, reply);
        Details *details = load();
        const auto asked = cloud.requestsTo(kDataFeedValues);
        ASSERT_EQ(asked.size(), c.values.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].header("authorization"), c.authorization);
        }
        const QStringList shown = rows(details);
        EXPECT_EQ(shown.mid(0, portalRows.size()), portalRows);
        EXPECT_EQ(shown.mid(portalRows.size()), c.rows);
        navigation->dismiss(false);
    }
}

TEST_F(DetailsAddonFieldsTest, APullAsksTheAddOnsAgainAlsoWithoutAToken)
{
    testsite::FakeSite &cloud = useCloud();
    cloud.script("GET", kDetailsAddonFieldsDataFeedPage, Reply::html("<html><head></head><body></body></html>"));
    Details *details = load();
    const int before = int(cloud.requestsTo(kIssuePath).size());
    details->refreshController->pull();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !details->refreshController->isRefreshing() && !details->addOnsLoading(); }, 10000));
    EXPECT_EQ(int(cloud.requestsTo(kIssuePath).size()), before + 1);
    EXPECT_TRUE(cloud.requestsTo(kDataFeedValues).empty());
    EXPECT_EQ(rows(details).count(u"# Devices"_s), 2);
}

TEST_F(DetailsAddonFieldsTest, AReloadWhileTheAddOnsAreAnsweringGivesOneSetOfRows)
{
    testsite::FakeSite &cloud = useCloud();
    // The first load's saved values and data-feed values come late, after the newer load has
    // rebuilt the tab.
    cloud.script("GET", kIssuePath, Reply::json(cloud.data("addon/request-details-issue-10010")).withDelay(800), 1);
    cloud.script("GET", kDataFeedValues,
                 Reply::json(R"({"itemsValues":[{"name":"Late","values":["late"]}]})").withDelay(800), 1);
    Details *details = show(u"DESK-1"_s, u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloud.requestsTo(kIssuePath).size() == 1 && cloud.requestsTo(kDataFeedValues).size() == 1; },
        10000));
    details->loadDetails(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cloud.requestsTo(kIssuePath).size() == 2 && cloud.requestsTo(kDataFeedValues).size() == 2
                   && !details->activityIndicatorView->isAnimating() && !details->addOnsLoading()
                   && rows(details).contains(u"Supplier: Acme Ltd"_s)
                   && rows(details).contains(u"chips Cost owner: Research"_s);
        },
        10000));
    // No add-on answer of either load is out any more: the late ones have been seen and
    // dropped by now.
    const QStringList shown = rows(details);
    EXPECT_EQ(shown.count(u"# Devices"_s), 2);
    EXPECT_EQ(shown.count(u"Supplier: Acme Ltd"_s), 1);
    EXPECT_FALSE(shown.contains(u"Late: late"_s));
}

} // namespace
