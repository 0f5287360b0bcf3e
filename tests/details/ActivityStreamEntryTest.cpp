#include "details/ActivityStreamEntry.h"

#include "platform/ui/Color.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include <QBrush>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::Json;
using namespace Qt::StringLiterals;

namespace {

Json parse(const char *text) { return Json::parse(QByteArray(text)); }

// The text as its runs, each named by its look: "strong|Ann ", "plain|approved this request".
QStringList spans(const AttributedString &text)
{
    const std::pair<const char *, QTextCharFormat> looks[] = {
        {"strong", ActivityStreamEntry::strongStyle()},
        {"plain", ActivityStreamEntry::plainStyle()},
        {"date", ActivityStreamEntry::dateStyle()},
        {"target", ActivityStreamEntry::targetStatusStyle()},
        {"approved", ActivityStreamEntry::decisionStyle(QStringLiteral("approved"))},
        {"rejected", ActivityStreamEntry::decisionStyle(QStringLiteral("rejected"))},
        {"other", ActivityStreamEntry::decisionStyle(QStringLiteral("declined"))},
    };
    QStringList out;
    int at = 0;
    const auto unstyled = [&](int until) {
        if (until > at)
            out << QStringLiteral("none|") + text.string().mid(at, until - at);
    };
    for (const QTextLayout::FormatRange &range : text.formats()) {
        unstyled(range.start);
        QString name = QStringLiteral("none");
        if (range.format.propertyCount() > 0) {
            name = QStringLiteral("unknown");
            for (const auto &[look, format] : looks)
                if (range.format == format) {
                    name = QString::fromLatin1(look);
                    break;
                }
        }
        out << name + u'|' + text.string().mid(range.start, range.length);
        at = range.start + range.length;
    }
    unstyled(text.length());
    return out;
}

class ActivityStreamEntryTest : public ::testing::Test {
protected:
    void SetUp() override { Bundle::setLanguage(QStringLiteral("en")); }
    void TearDown() override { Bundle::setLanguage(QStringLiteral("en")); }
    static QString L(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }
};

TEST_F(ActivityStreamEntryTest, EachKindComesFromItsTextType)
{
    using Kind = ActivityStreamEntry::Kind;
    const std::pair<const char *, Kind> cases[] = {
        {R"({"type":"approver-decision"})", Kind::Decision},
        {R"({"type":"status-update"})", Kind::StatusUpdate},
        {R"({"type":"requester-comment"})", Kind::Comment},
        {R"({"type":"worker-comment"})", Kind::Comment},
        {R"({"type":"approval-created"})", Kind::ApprovalCreated},
        {R"({"type":"resolution-update"})", Kind::ResolutionUpdate},
        {R"({"type":"status-change"})", Kind::Unknown},
        {R"({"type":"Status-Update"})", Kind::Unknown},
        {R"({"type":7})", Kind::Unknown},
        {R"({})", Kind::Unknown},
        {R"("status-update")", Kind::Unknown},
    };
    for (const auto &[item, kind] : cases)
        EXPECT_EQ(ActivityStreamEntry::kindOf(parse(item)), kind) << item;
}

TEST_F(ActivityStreamEntryTest, TextsCarryTheLooksOfTheirParts)
{
    struct Case {
        const char *name;
        AttributedString (*build)(const Json &);
        const char *item;
        QStringList spans;
    };
    const QString thisRequest = L("thisRequest");
    const QString changed = L("requestStatusChangedTo");
    const Case cases[] = {
        {"decision title", ActivityStreamEntry::decisionTitle,
         R"({"approverName":"Ann","decision":"approved","friendlyDate":"Today"})",
         {u"strong|Ann "_s, u"plain|approved "_s + thisRequest}},
        {"decision title without a name", ActivityStreamEntry::decisionTitle, R"({"decision":"declined"})",
         {u"strong| "_s, u"plain|declined "_s + thisRequest}},
        {"decision title without a decision", ActivityStreamEntry::decisionTitle,
         R"({"approverName":"Ann","decision":""})", {}},
        {"status line", ActivityStreamEntry::statusLine, R"({"status":"Waiting","friendlyDate":"Yesterday"})",
         {u"plain|"_s + changed + u' ', u"strong|Waiting"_s, u"plain|. "_s, u"date|Yesterday"_s}},
        {"status line without a date", ActivityStreamEntry::statusLine, R"({"status":"Waiting"})",
         {u"plain|"_s + changed + u' ', u"strong|Waiting"_s, u"plain|. "_s}},
        {"status line without a status", ActivityStreamEntry::statusLine, R"({"friendlyDate":"Yesterday"})", {}},
        {"comment title", ActivityStreamEntry::commentTitle, R"({"author":"Bo","friendlyDate":"Today 9:30"})",
         {u"plain|Bo"_s, u"none| "_s, u"date|Today 9:30"_s}},
        {"comment title without an author", ActivityStreamEntry::commentTitle, R"({"friendlyDate":"Today"})",
         {u"none| "_s, u"date|Today"_s}},
        {"approval requested", ActivityStreamEntry::approvalRequestedLine, R"({"friendlyDate":"Monday"})",
         {u"strong|"_s + L("requestRequiresApproval") + u' ', u"date|Monday"_s}},
        {"resolution", ActivityStreamEntry::resolutionLine,
         R"({"status":"Resolved","resolution":"Done","friendlyDate":"Now"})",
         {u"plain|"_s + changed + u' ', u"strong|RESOLVED"_s, u"plain| "_s + L("withResolution") + u' ', u"strong|Done"_s,
          u"plain|. "_s, u"date|Now"_s}},
        {"resolution without one", ActivityStreamEntry::resolutionLine, R"({"status":"Resolved","resolution":""})", {}},
        {"resolution without a status", ActivityStreamEntry::resolutionLine, R"({"resolution":"Done"})", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spans(c.build(parse(c.item))), c.spans) << c.name;
}

TEST_F(ActivityStreamEntryTest, TheDecisionLineColoursTheDecisionByItsLowerCasedText)
{
    struct Case {
        const char *decision;
        const char *look;
    };
    const Case cases[] = {{"Approved", "approved"}, {"approved", "approved"}, {"REJECTED", "rejected"},
                          {"declined", "other"}};
    for (const Case &c : cases) {
        Json item = parse(R"({"toStatus":"In progress"})");
        item.set("decision", Json(QString::fromLatin1(c.decision)));
        const QString upper = QString::fromLatin1(c.decision).toUpper();
        EXPECT_EQ(spans(ActivityStreamEntry::decisionLine(item)),
                  (QStringList{u"none|"_s + L("yourRequestWas") + u' ', QString::fromLatin1(c.look) + u'|' + upper,
                               u"none| "_s + L("statusChangedTo") + u' ', QStringLiteral("target|IN PROGRESS")}))
            << c.decision;
    }
    const QTextCharFormat approved = ActivityStreamEntry::decisionStyle(QStringLiteral("Approved"));
    EXPECT_EQ(approved.foreground().color(), platform::NamedColors::color(QStringLiteral("ApprovedTextColor")));
    EXPECT_EQ(approved.background().color(), platform::Color::fromHexString(QStringLiteral("#cdecd6")));
    const QTextCharFormat declined = ActivityStreamEntry::decisionStyle(QStringLiteral("declined"));
    EXPECT_EQ(declined.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(declined.background().color(), QColor(Qt::white));

    EXPECT_TRUE(ActivityStreamEntry::decisionLine(parse(R"({"decision":"approved","toStatus":""})")).isEmpty());
    EXPECT_TRUE(ActivityStreamEntry::decisionLine(parse(R"({"decision":"","toStatus":"Done"})")).isEmpty());
}

TEST_F(ActivityStreamEntryTest, TextsAreReadInTheLanguageChosenWhenTheItemIsBuilt)
{
    const Json item = parse(R"({"status":"Offen"})");
    const QString english = ActivityStreamEntry::statusLine(item).string();
    Bundle::setLanguage(QStringLiteral("de"));
    const QString german = ActivityStreamEntry::statusLine(item).string();
    EXPECT_NE(english, german);
    EXPECT_TRUE(german.startsWith(L("requestStatusChangedTo"))) << german.toStdString();
}

TEST_F(ActivityStreamEntryTest, AvatarsAlwaysAskForAPng)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {R"({"avatarUrl":"http://site/a"})", QStringLiteral("http://site/a?format=png")},
        {R"({"avatarUrl":"http://site/a?s=48"})", QStringLiteral("http://site/a?s=48?format=png")},
        {R"({"avatarUrl":""})", std::nullopt},
        {R"({"avatarUrl":5})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto &[item, link] : cases)
        EXPECT_EQ(ActivityStreamEntry::avatarLink(parse(item)), link) << item;
}

} // namespace
