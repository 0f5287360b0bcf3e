#include "support/TestServices.h"

#include "platform/ui/IconGlyphs.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/RequestActionList.h"
#include "site/CoreDataStack.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using platform::Json;
using namespace Qt::StringLiterals;

// One action as a row shows it: "key|id|name|glyph", absent parts empty.
QString describe(const DefaultDataHolder &row)
{
    QString glyph;
    for (const QString &name : {QStringLiteral("share"), QStringLiteral("transition"), QStringLiteral("subscribe"),
                                QStringLiteral("unsubscribe"), QStringLiteral("edit")})
        if (row.imageFontAwsome == platform::IconGlyphs::text(name))
            glyph = name;
    return QStringList{row.key.value_or(QString()), row.id.value_or(QStringLiteral("-")), row.name.value_or(QStringLiteral("-")),
                       glyph}
        .join(u'|');
}

const char *const kSection = "com.atlassian.servicedesk:customer-request-actions";

struct ActionsCase {
    const char *name;
    bool cloud;
    const char *details;
    bool editable;
    QStringList expected;  // described rows, the one given (kGiven) among them
};

class RequestActionListTest : public ::testing::TestWithParam<ActionsCase> {
protected:
    void SetUp() override
    {
        services = std::make_unique<TestServices>();
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
        Bundle::setLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        CoreDataStack::closeAll();
        services.reset();
    }
    std::unique_ptr<TestServices> services;
};

TEST_P(RequestActionListTest, ListsWhatTheSiteOffersInOrder)
{
    const ActionsCase &c = GetParam();
    Common common;
    common.entityInfo->url = c.cloud ? QStringLiteral("https://acme.atlassian.net") : QStringLiteral("https://desk.example.com");
    DefaultDataHolder given;
    given.key = QStringLiteral("given");
    QString details = QString::fromUtf8(c.details);
    details.replace(QStringLiteral("SECTION"), QString::fromLatin1(kSection));
    bool ok = false;
    const Json reqDetails = Json::parse(details.toUtf8(), &ok);
    ASSERT_TRUE(ok) << c.details;
    QStringList shown;
    for (const DefaultDataHolder &row : RequestActionList::parseRequestActions(reqDetails, {given}, c.editable))
        shown << describe(row);
    // "@key@" stands for the localised text of key.
    QStringList expected;
    for (QString row : c.expected) {
        const QRegularExpressionMatch key = QRegularExpression(QStringLiteral("@(\\w+)@")).match(row);
        if (key.hasMatch())
            row.replace(key.captured(0), Bundle::localized(key.captured(1)));
        expected << row;
    }
    EXPECT_EQ(shown, expected);
}

const QString kShare = QStringLiteral("com.atlassian.servicedesk:cr-share-request");
const QString kSub = QStringLiteral("com.atlassian.servicedesk:cr-subscribe-notification");
const QString kUnsub = QStringLiteral("com.atlassian.servicedesk:cr-unsubscribe-notification");
const QString kMove = QStringLiteral("js-trigger-customer-transition");
const QString kGiven = QStringLiteral("given|-|-|");

INSTANTIATE_TEST_SUITE_P(
    Sites, RequestActionListTest,
    ::testing::Values(
        ActionsCase{"cloud_all", true,
                    R"({"canShareRequest":true,"workflowTransitions":[{"id":11,"name":"Cancel"},{"id":21,"name":"Resolve"}],)"
                    R"("subscribeAction":"unsubscribe"})",
                    false,
                    {kGiven, kShare + u"|-|"_qs + u"@share@"_qs + u"|share"_qs, kMove + u"|11|Cancel|transition"_qs,
                     kMove + u"|21|Resolve|transition"_qs, kUnsub + u"|-|"_qs + u"@dontNotify@"_qs + u"|unsubscribe"_qs}},
        ActionsCase{"cloud_share_as_text", true, R"({"canShareRequest":"true","subscribeAction":"subscribe"})", false,
                    {kGiven, kSub + u"|-|"_qs + u"@getNotifications@"_qs + u"|subscribe"_qs}},
        ActionsCase{"cloud_other_keys", true, R"({"issue":{"id":1}})", false,
                    {kGiven, kSub + u"|-|"_qs + u"@getNotifications@"_qs + u"|subscribe"_qs}},
        ActionsCase{"cloud_editable", true, R"({"subscribeAction":"subscribe"})", true,
                    {kGiven, kSub + u"|-|"_qs + u"@getNotifications@"_qs + u"|subscribe"_qs}},
        ActionsCase{"cloud_id_not_a_number", true, R"({"workflowTransitions":[{"id":"11","name":"Cancel"},{"id":7}]})",
                    false, {kGiven, kMove + u"|7|-|transition"_qs, kSub + u"|-|"_qs + u"@getNotifications@"_qs + u"|subscribe"_qs}},
        ActionsCase{"server_editable", false,
                    R"({"actionSections":[{"key":"other","items":[{"key":"com.atlassian.servicedesk:cr-share-request","label":"No"}]},)"
                    R"({"key":"SECTION","items":[{"key":"com.atlassian.servicedesk:cr-share-request","label":"Share"},)"
                    R"({"key":"sd-print","label":"Print","styleClass":"print"},)"
                    R"({"key":"t","label":"Resolve","styleClass":"js-trigger-customer-transition","params":{"transitionId":"21"}}]},)"
                    R"({"key":"SECTION","items":[{"key":"com.atlassian.servicedesk:cr-share-request","label":"Second"}]}]})",
                    true,
                    {u"edit|-|"_qs + u"@editRequest@"_qs + u"|edit"_qs, kGiven, kShare + u"|-|Share|share"_qs, kMove + u"|21|Resolve|transition"_qs}},
        ActionsCase{"server_subscriptions", false,
                    R"({"actionSections":[{"key":"SECTION","items":[{"key":"com.atlassian.servicedesk:cr-subscribe-notification","label":"Notify me"},)"
                    R"({"key":"com.atlassian.servicedesk:cr-unsubscribe-notification","label":5}]}]})",
                    false, {kGiven, kSub + u"|-|Notify me|subscribe"_qs, kUnsub + u"|-|-|unsubscribe"_qs}},
        ActionsCase{"server_no_section", false, R"({"actionSections":[{"key":"other","items":[]}]})", true, {kGiven}},
        ActionsCase{"server_numeric_transition_id", false,
                    R"({"actionSections":[{"key":"SECTION","items":[{"label":"Go","styleClass":"js-trigger-customer-transition","params":{"transitionId":21}}]}]})",
                    false, {kGiven, kMove + u"|-|Go|transition"_qs}},
        ActionsCase{"server_editable_empty_items", false, R"({"actionSections":[{"key":"SECTION","items":[]}]})", true,
                    {u"edit|-|"_qs + u"@editRequest@"_qs + u"|edit"_qs, kGiven}},
        ActionsCase{"cloud_empty_object", true, "{}", true, {kGiven}},
        ActionsCase{"server_empty_object", false, "{}", true, {kGiven}},
        ActionsCase{"not_an_object", true, "[1]", false, {kGiven}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
