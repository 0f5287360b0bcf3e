/*
 * Checks how the details screen turns a request's JSON into the rows of its details tab. The first
 * fixture opens the screen without a portal, hands JSON straight to renderRequest and reads the
 * stack view back as one string per row, so a case can compare plain string lists. The second
 * fixture opens requests through the test site, waits for loading to end, and also removes chips
 * and looks at the HTTP requests this sends. Both work on a screen subclass that counts the
 * attachments section and the transition requests. A cloud test has to store the cloud site before
 * it shows the screen, and a test that shows several screens dismisses each one before the next.
 */
#include "DetailsScreenFixture.h"

#include <QFile>

#include "details/DetailMultiItems.h"
#include "details/DetailSingleItem.h"
#include "details/DetailSingleItemWebView.h"
#include "details/Details.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StackView.h"
#include "ui/CustomImageView.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

namespace {

using platform::Json;
using namespace Qt::StringLiterals;

Json detailsRequestSectionsParse(const char *text) { return Json::parse(QByteArray(text)); }

// The screen with its later sections counted instead of built.
class RenderingDetails : public Details {
public:
    using Details::renderRequest;
    // Raised by the overridden openTransition, so a tap on the status can be checked without any
    // transition screen opening.
    int transitionsAsked = 0;
    // Goes from 0 to 1 when a render reaches the attachments. The page tests also wait on it as
    // the sign that rendering got that far.
    int attachmentSections = 0;
    // Holds the argument of the latest addAttachmentsSection call.
    Json attachmentsGiven;

protected:
    void openTransition() override { ++transitionsAsked; }
    // The base version is not called, so no attachment widgets from it turn up among the rows the
    // tests compare.
    void addAttachmentsSection(const Json &attachments) override
    {
        ++attachmentSections;
        attachmentsGiven = attachments;
    }
};

class DetailsRequestSectionsTest : public DetailsScreenFixture<RenderingDetails> {
protected:
    // The screen shown without loading anything (no portal): the sections are fed by hand.
    RenderingDetails *show(const QString &key = QStringLiteral("SD-12"), const QString &portal = QString())
    {
        return DetailsScreenFixture::show(key, portal);
    }

    // One render with only the parts a case needs.
    QStringList render(RenderingDetails *details, const char *fields, const char *request = "null",
                       const char *insight = "[]")
    {
        // The issue carries nothing but its fields, so the header rows come out with empty values
        // and can be cut off by count.
        Json issue = Json::object();
        issue.set("fields", detailsRequestSectionsParse(fields));
        // The arguments are, in order, the page models (portal and reqDetails), the request's own
        // record, the assets, the issue, the creator, the service desk and a last array that stays
        // empty here.
        details->renderRequest(Json::object(), detailsRequestSectionsParse(request), detailsRequestSectionsParse(insight), issue, Json::object(), Json::object(),
                               Json::array());
        // This relies on approvalActionView being unset: with it the header has seven rows, and
        // the last of them would be left in the result.
        return rows(details).mid(kHeaderRows);
    }

    // What each row of the details tab shows, in order; chips once they are laid out.
    QStringList rows(Details *details)
    {
        // Reading the rows moves the test clock. A test that needs the state before any time has
        // passed must use rowsOf, which leaves the clock alone.
        services->clock().advance(200);
        QStringList shown;
        for (QWidget *row : details->detailStackView->arrangedSubviews()) {
            if (auto *single = qobject_cast<DetailSingleItem *>(row)) {
                // A field without a label leaves the part before the colon empty, so a false value
                // there reads ": 0".
                shown << single->labelFieldTitle()->text() + QStringLiteral(": ") + single->shownContent().string();
            } else if (auto *web = qobject_cast<DetailSingleItemWebView *>(row)) {
                // Only the title is reported, so a match proves that the web row was chosen and
                // says nothing about the HTML inside it.
                shown << QStringLiteral("web ") + web->labelFieldTitle()->text();
            } else if (auto *chips = qobject_cast<DetailMultiItems *>(row)) {
                QStringList titles;
                // The titles come from the list's data while the count below comes from its cells,
                // so a chip that exists in the data but was not laid out shows up as a difference.
                for (const DetailDataHolder &item : chips->array)
                    titles << item.title.value_or(QString());
                // The call with two strings fills %1 and %2 together and leaves %3 for the count,
                // giving for example "chips Device: LAP-17 (1 shown)".
                shown << QStringLiteral("chips %1: %2 (%3 shown)")
                             .arg(chips->labelFieldTitle()->text(), titles.join(u','))
                             .arg(chips->cells().size());
            } else {
                // Rows of other kinds are known by their object name alone, such as "separator" or
                // "slaView".
                shown << row->objectName();
            }
        }
        return shown;
    }

    // Collects the rows of one type in screen order. Indexes into the result skip rows of other
    // types, so the status is number 1 among the DetailSingleItem rows even when the approval row
    // stands between it and the summary.
    template <typename T>
    QList<T *> rowsOf(Details *details)
    {
        QList<T *> found;
        for (QWidget *row : details->detailStackView->arrangedSubviews())
            if (auto *typed = qobject_cast<T *>(row))
                found << typed;
        return found;
    }

    // Summary, status, creator, service desk, request type and date: these six stand even when the
    // issue is an empty object.
    static constexpr int kHeaderRows = 6;
};

TEST_F(DetailsRequestSectionsTest, EachFieldValueGetsTheRowItsKindCallsFor)
{
    struct Case {
        const char *name;
        const char *fields;
        // An empty list means that the field must add no row at all.
        std::vector<const char *> rows;
    };
    // Some neighbouring cases differ in one detail. An empty label drops a list, while a missing
    // label keeps it with an empty title. An object with both text and html gives two rows, the
    // html one stripped of its tags. The web row needs a rawValue and html that begins with a
    // lower-case tag: "see <b>x</b>" and "<P>x</P>" both fall back to a text row, "see x" and "x".
    // A true value is shown as 1 and a false one as 0.
    const Case cases[] = {
        {"no value key", R"([{"id":"f","label":"L"}])", {}},
        {"attachment", R"([{"id":"attachment","label":"L","value":"a.png"}])", {}},
        {"rendered text wins", R"([{"id":"f","label":"L","value":{"name":"o"},"renderedValue":"shown"}])", {"L: shown"}},
        {"text", R"([{"id":"f","label":"L","value":"plain"}])", {"L: plain"}},
        {"integer", R"([{"id":"f","label":"L","value":5}])", {"L: 5"}},
        {"fraction", R"([{"id":"f","label":"L","value":2.5}])", {"L: 2.5"}},
        {"true", R"([{"id":"f","label":"L","value":true}])", {"L: 1"}},
        {"false", R"([{"id":"f","value":false}])", {": 0"}},
        {"empty text", R"([{"id":"f","label":"L","value":""}])", {}},
        {"null", R"([{"id":"f","label":"L","value":null}])", {}},
        {"empty list", R"([{"id":"f","label":"L","value":[]}])", {}},
        {"list labelled empty", R"([{"id":"f","label":"","value":["a"]}])", {}},
        {"list unlabelled", R"([{"id":"f","value":["a",{"value":"b"}]}])", {"chips : a,b (2 shown)"}},
        {"text and html", R"([{"id":"f","label":"L","value":{"text":"one","html":"<i>two</i>"}}])", {"L: one", "L: two"}},
        {"html element with raw value", R"([{"id":"f","label":"L","value":{"html":"<p>x</p>","rawValue":"x"}}])",
         {"web L"}},
        {"html without raw value", R"([{"id":"f","label":"L","value":{"html":"<p>x</p>"}}])", {"L: x"}},
        {"html starting with words", R"([{"id":"f","label":"L","value":{"html":"see <b>x</b>","rawValue":"r"}}])",
         {"L: see x"}},
        {"html with a capital tag", R"([{"id":"f","label":"L","value":{"html":"<P>x</P>","rawValue":"r"}}])", {"L: x"}},
        {"other object", R"([{"id":"priority","label":"L","value":{"name":"High"}}])", {}},
        {"not a list", R"({"id":"f","value":"x"})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new screen, so the attachment count starts at 0 and the check for
        // exactly 1 holds in every round.
        RenderingDetails *details = show();
        QStringList expected;
        for (const char *row : c.rows)
            expected << QString::fromUtf8(row);
        EXPECT_EQ(render(details, c.fields), expected);
        // The attachments follow the fields whatever the fields were.
        EXPECT_EQ(details->attachmentSections, 1);
        // The screen is left before the next case shows its own, and the events queued by that are
        // handled first. The pointer is not used after this.
        navigation->dismiss(false);
        QCoreApplication::processEvents();
    }
}

TEST_F(DetailsRequestSectionsTest, AssetFieldsShowOnlyWhenTheRequestHoldsThemAsAList)
{
    // Of these four assets only the first may appear. The request holds cf_1 as a list, cf_2 as
    // plain text and cf_4 not at all, and the third asset has no field id.
    const char *insight = R"([
        {"customFieldId":"cf_1","customFieldName":"Device","objectEntries":[{"name":"LAP-17"}]},
        {"customFieldId":"cf_2","customFieldName":"Room","objectEntries":[{"name":"R1"}]},
        {"customFieldName":"Nameless","objectEntries":[{"name":"N1"}]},
        {"customFieldId":"cf_4","customFieldName":"Absent","objectEntries":[{"name":"A1"}]}])";
    // The last entry has no fieldId on purpose: it must not be paired with the asset that lacks a
    // customFieldId, as two missing ids are not a match.
    const char *request = R"({"requestFieldValues":[
        {"fieldId":"cf_1","value":[{"id":"17"}]},
        {"fieldId":"cf_2","value":"R1"},
        {"value":[{"id":"9"}]}]})";
    RenderingDetails *details = show();
    // The asset chips come after the portal's own fields.
    EXPECT_EQ(render(details, R"([{"id":"f","label":"Portal field","value":"first"}])", request, insight),
              QStringList({u"Portal field: first"_s, u"chips Device: LAP-17 (1 shown)"_s}));
    navigation->dismiss(false);

    // Without the request's own record there is nothing to check the assets against.
    details = show();
    EXPECT_EQ(render(details, "[]", "null", insight), QStringList());
}

TEST_F(DetailsRequestSectionsTest, DescriptionRowFollowsTheSiteKindAndWhatTheRequestCarries)
{
    // The document is JSON text inside a JSON string, hence the escaped quotes. Its text sits at
    // content[0].content[0].text once the inner string has been parsed as well.
    const char *adfDescription =
        R"([{"id":"description","label":"Beschreibung","value":{"adf":"{\"content\":[{\"content\":[{\"text\":\"From the document\"}]}]}"}}])";
    // Without the request record: the document's first text.
    RenderingDetails *details = show();
    // With "null" as the request record there is no HTML to take, so the text comes from the
    // portal field, under that field's own label.
    EXPECT_EQ(render(details, adfDescription), QStringList({u"Beschreibung: From the document"_s}));
    navigation->dismiss(false);

    // The site is stored before the next show, so this screen and the later ones in the test are
    // cloud screens.
    storeSite(cloudUrl());
    // A cloud description labelled in another language is found by its field's id: the HTML
    // row, titled like the field.
    details = show();
    EXPECT_EQ(render(details, adfDescription, R"({"requestFieldValues":[
        {"fieldId":"description","label":"Beschreibung","renderedValue":{"html":"<p>Hallo <b>Welt</b></p>"}}]})"),
              QStringList({u"web Beschreibung"_s}));
    navigation->dismiss(false);

    // Without markup, the styled row in the HTML's own looks.
    details = show();
    // "Hallo &amp; Welt" has an entity but no tag, so it gets a text row with the entity decoded.
    // That row takes the general details title, not the field's label.
    QStringList shown = render(details, adfDescription, R"({"requestFieldValues":[
        {"fieldId":"description","label":"Beschreibung","renderedValue":{"html":"Hallo &amp; Welt"}}]})");
    EXPECT_EQ(shown, QStringList({text("details") + u": Hallo & Welt"_s}));
    navigation->dismiss(false);

    // Labelled "Description" with markup: the HTML row, titled like the field.
    details = show();
    // The two labels differ here, which shows where the title comes from: "Beschreibung" is the
    // portal field's label, "Description" the one in the request record.
    EXPECT_EQ(render(details, adfDescription, R"({"requestFieldValues":[
        {"fieldId":"description","label":"Description","renderedValue":{"html":"<p>Hello</p>"}}]})"),
              QStringList({u"web Beschreibung"_s}));
}

TEST_F(DetailsRequestSectionsTest, TheDescriptionIsLookedUpByTheSiteKindsOwnKey)
{
    // Each entry can be found by one key only: the first by fieldId, the second by id, the third
    // by label. The HTML texts all differ, so the result tells which entry was used and whether it
    // came from value or renderedValue.
    const Json fields = detailsRequestSectionsParse(R"([
        {"fieldId":"description","label":"Beschreibung","renderedValue":{"html":"<p>by field id</p>"}},
        {"id":"description","label":"Other","value":{"html":"<p>by id</p>"}},
        {"label":"Description","renderedValue":{"html":"<p>by label</p>"},"value":{"html":"<p>label value</p>"}}])");
    RenderingDetails *details = show();
    // On a server site the entry with the matching id is used, although the one with the matching
    // fieldId stands before it.
    EXPECT_EQ(details->descriptionHTML(fields), u"<p>by id</p>"_s);
    EXPECT_EQ(details->descriptionAttributedText(fields).string(), u"by id"_s);
    // An entry that is found but has no html gives an empty string; its text is not used in place
    // of it. QString comparison treats null and empty as equal, so this does not tell the two
    // apart.
    EXPECT_EQ(details->descriptionHTML(detailsRequestSectionsParse(R"([{"id":"description","value":{"text":"no html"}}])")), QString());
    navigation->dismiss(false);

    storeSite(cloudUrl());
    details = show();
    // The same list gives another entry on a cloud site, this time with the HTML taken from
    // renderedValue.
    EXPECT_EQ(details->descriptionHTML(fields), u"<p>by field id</p>"_s) << "a label is the request type's own words";
    EXPECT_EQ(details->descriptionAttributedText(fields).string(), u"by field id"_s);
    // With no fields to search, the styled text is empty too.
    EXPECT_TRUE(details->descriptionAttributedText(Json::array()).isEmpty());
}

// The fake cloud site's own record of a request labels its description in the request
// type's words: the HTML row is found by the field's id all the same.
TEST_F(DetailsRequestSectionsTest, TheCloudSamplesDescriptionIsItsHtmlRowWhateverItsLabel)
{
    // The environment variable has to name the folder with the site's data. If it is unset the
    // path starts at /cloud, and the test stops at the failed open.
    QFile sample(qEnvironmentVariable("KELVARON_TESTSITE_DATA") + u"/cloud/request/DESK-1.json"_s);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // Kept in a named variable because constData() is handed to render further down, and that
    // pointer is good only as long as the byte array lives unchanged.
    const QByteArray record = sample.readAll();
    const Json request = Json::parse(record);
    QString label;
    for (const Json &value : request["requestFieldValues"].elements())
        if (value["fieldId"].string() == u"description"_s)
            label = value["label"].string().value_or(QString());
    // The label stays empty when the record has no description entry, so the test stops here
    // instead of going on with a sample that cannot prove anything.
    ASSERT_FALSE(label.isEmpty());
    // Guards the sample itself: if its label became "Description", finding the field by label
    // would pass as well and the test would lose its point.
    EXPECT_NE(label, u"Description"_s) << "the sample labels it in the request type's own words";

    storeSite(cloudUrl());
    RenderingDetails *details = show();
    // The portal field's document is empty, so the row can only come from the HTML in the request
    // record. Its title is the portal field's label.
    EXPECT_EQ(render(details, R"([{"id":"description","label":"Description","value":{"adf":"{\"content\":[]}"}}])",
                     record.constData()),
              QStringList({u"web Description"_s}));
}

TEST_F(DetailsRequestSectionsTest, DescriptionHelpersReadTagsAndDocuments)
{
    // Anything between "<" and a later ">" counts as a tag, even in "a < b > c", while "1 < 2" has
    // no closing sign. Quotes matter: in "<'>" the quote is never closed, so the ">" after it does
    // not end a tag.
    const std::pair<const char *, bool> tags[] = {{"", false},       {"plain", false},   {"a < b > c", true},
                                                  {"<p>x</p>", true}, {"<a href=\"x>y\">", true}, {"1 < 2", false},
                                                  {"<'>", false}};
    for (const auto &[value, expected] : tags)
        EXPECT_EQ(Details::containsHTMLTag(QString::fromUtf8(value)), expected) << value;

    // Texts in one paragraph are joined as they are, while paragraphs, list items and hard breaks
    // each start a new line: "One " and "two" become "One two", and "Three" follows on the next
    // line. When adf is a string it decides the result even if it is no JSON or holds no text, and
    // "text" is then ignored. An adf that is not a string, like 7, lets "text" through.
    const std::pair<const char *, const char *> descriptions[] = {
        {R"({"adf":"{\"content\":[{\"content\":[{\"text\":\"T\"}]}]}"})", "T"},
        {R"({"adf":"{\"content\":[]}","text":"ignored"})", ""},
        {R"({"adf":"not json"})", ""},
        {R"({"adf":"{\"content\":[{}]}"})", ""},
        {R"({"adf":"{\"content\":[{\"content\":[{\"text\":\"One \"},{\"text\":\"two\"}]},{\"content\":[{\"text\":\"Three\"}]}]}"})",
         "One two\nThree"},
        {R"({"adf":"{\"content\":[{\"type\":\"bulletList\",\"content\":[{\"content\":[{\"content\":[{\"text\":\"a\"}]}]},)"
         R"({\"content\":[{\"content\":[{\"text\":\"b\"}]}]}]},{\"content\":[{\"text\":\"x\"},{\"type\":\"hardBreak\"},)"
         R"({\"text\":\"y\"}]}]}"})",
         "a\nb\nx\ny"},
        {R"({"adf":"{\"content\":{}}","text":"ignored"})", ""},
        {R"({"adf":7,"text":"text"})", "text"},
        {R"({"text":"own"})", "own"},
        {R"({"text":5})", ""},
    };
    for (const auto &[value, expected] : descriptions)
        EXPECT_EQ(Details::plainDescriptionText(detailsRequestSectionsParse(value)), QString::fromUtf8(expected)) << value;
}

TEST_F(DetailsRequestSectionsTest, HeaderRowsComeInOrderWithTheApprovalRowWhenSet)
{
    RenderingDetails *details = show();
    // The row has to be set before renderRequest, which places it right after the summary.
    auto *approval = new QWidget;
    approval->setObjectName(QStringLiteral("approvalAction"));
    details->approvalActionView = approval;
    const Json issue = detailsRequestSectionsParse(R"({"summary":"Printer jams","status":"Open","requestTypeName":"Hardware",
                                 "friendlyDate":"Yesterday","requestIcon":10500})");
    // The service desk id is a number in the JSON and is kept as text, here "4". The avatar
    // address is a number on purpose, to see that it is not taken for an address.
    details->renderRequest(detailsRequestSectionsParse(R"({"portal":{"serviceDeskId":4},"reqDetails":{"reporter":{"key":"ann"}}})"),
                           Json(), Json::array(), issue, detailsRequestSectionsParse(R"({"displayName":"Ann","avatarUrl":7})"),
                           detailsRequestSectionsParse(R"({"name":"IT desk"})"), Json::array());
    EXPECT_EQ(rows(details), QStringList({text("summary") + u": Printer jams"_s, u"approvalAction"_s,
                                          text("status") + u": Open"_s, text("creator") + u": Ann"_s,
                                          text("serviceDesk") + u": IT desk"_s, text("requestType") + u": Hardware"_s,
                                          text("date") + u": Yesterday"_s}));
    EXPECT_EQ(details->serviceDeskId, QStringLiteral("4"));
    EXPECT_EQ(details->reporterKey, QStringLiteral("ann"));

    // Counted without the approval widget: 0 summary, 1 status, 2 creator, 3 service desk, 4
    // request type, 5 date.
    const QList<DetailSingleItem *> header = rowsOf<DetailSingleItem>(details);
    // The status is bold and opens the transitions when tapped.
    EXPECT_EQ(header[1]->shownContent().formatAt(0).fontWeight(), int(QFont::Bold));
    // The comparison is with a format that has no weight set, so the summary must carry no weight
    // of its own.
    EXPECT_EQ(header[0]->shownContent().formatAt(0).fontWeight(), QTextCharFormat().fontWeight());
    ASSERT_TRUE(UiDriver::click(header[1]->labelFieldContent()));
    EXPECT_EQ(details->transitionsAsked, 1);
    // Tapping the summary must leave the count at 1, which shows that only the status row of the
    // two reacts.
    ASSERT_TRUE(UiDriver::click(header[0]->labelFieldContent()));
    EXPECT_EQ(details->transitionsAsked, 1);
    // The Return key on the row's content does the same as a tap, so the count goes from 1 to 2.
    QTest::keyClick(header[1]->contentView(), Qt::Key_Return);
    EXPECT_EQ(details->transitionsAsked, 2);
    // A creator avatar that is not text is no avatar; the request type shows its icon.
    EXPECT_FALSE(header[2]->imageString);
    EXPECT_EQ(header[2]->constraintFromLabelToView(), 0);
    // This issue has no iconUrl, so the address is built from the site's address and the number in
    // requestIcon.
    EXPECT_EQ(header[4]->imageString,
              serverUrl() + u"/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500"_s);
    EXPECT_EQ(header[4]->constraintFromLabelToView(), DetailSingleItem::avatarSpacing);

    // Without the approval row nothing else moves.
    navigation->dismiss(false);
    details = show();
    // Everything is empty here, yet the six header rows stand with empty values.
    details->renderRequest(Json::object(), Json(), Json::array(), Json::object(), Json::object(), Json::object(),
                           Json::array());
    EXPECT_EQ(rows(details), QStringList({text("summary") + u": "_s, text("status") + u": "_s, text("creator") + u": "_s,
                                          text("serviceDesk") + u": "_s, text("requestType") + u": "_s, text("date") + u": "_s}));
    // A missing portal gives "0". The screen is a new one, so the "4" from above cannot linger.
    EXPECT_EQ(details->serviceDeskId, QStringLiteral("0"));
}

TEST_F(DetailsRequestSectionsTest, RequestTypeIconAddresses)
{
    RenderingDetails *details = show();
    // When an address names a size, each "size=" value is raised to xxxlarge, even one inside
    // another parameter as in the second case. A query without a size gets "&format=png" added.
    // The fourth address has no query and gives an empty result, and the requestIcon next to it is
    // not used instead. Without iconUrl the icon number is used, but only as a number: the text
    // "10500" gives nothing.
    const std::pair<const char *, QString> icons[] = {
        {R"({"iconUrl":"https://s/i?size=xlarge&avatarId=1"})", u"https://s/i?size=xxxlarge&avatarId=1"_s},
        {R"({"iconUrl":"https://s/i?size=small&x=size=small"})", u"https://s/i?size=xxxlarge&x=size=xxxlarge"_s},
        {R"({"iconUrl":"https://s/i?avatarId=3"})", u"https://s/i?avatarId=3&format=png"_s},
        {R"({"iconUrl":"https://s/i.png","requestIcon":10500})", QString()},
        {R"({"requestIcon":10500})",
         serverUrl() + u"/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500"_s},
        {R"({"requestIcon":"10500"})", QString()},
        {R"({})", QString()},
    };
    for (const auto &[issue, expected] : icons)
        EXPECT_EQ(details->requestTypeIconAddress(detailsRequestSectionsParse(issue)), expected) << issue;

    // The empty address shows the default picture.
    DetailSingleItem row(QStringLiteral("Hardware"), std::nullopt, QStringLiteral("Type"), QString(), false);
    // An empty address is not the same as none: the row was given an empty string and shows the
    // default picture, while the creator row above, without a usable avatar, has no imageString at
    // all.
    EXPECT_EQ(row.imageView()->placeholderImageName(), QStringLiteral("defaultProject"));
}

TEST_F(DetailsRequestSectionsTest, RowAvatarAsksForTheLargePictureUnlessASizeIsNamed)
{
    // Both "size=" and the short "s=" count as naming a size and leave the address alone.
    // Otherwise format and size are added, with "&" after an existing query and with "?" when
    // there is none.
    const std::pair<const char *, const char *> avatars[] = {
        {"https://s/a.png?size=large", "https://s/a.png?size=large"},
        {"https://s/a.png?s=48", "https://s/a.png?s=48"},
        {"https://s/a.png?x=1", "https://s/a.png?x=1&format=png&size=large"},
        {"https://s/a.png", "https://s/a.png?format=png&size=large"},
    };
    for (const auto &[given, used] : avatars) {
        // The arguments are the plain text, the styled text, the title, the picture's address and
        // whether a styled text keeps its own look.
        DetailSingleItem row(QStringLiteral("Ann"), std::nullopt, QStringLiteral("Creator"), QString::fromUtf8(given),
                             false);
        EXPECT_EQ(row.imageString, QString::fromUtf8(used));
        EXPECT_FALSE(row.imageView()->isHidden());
    }
}

TEST_F(DetailsRequestSectionsTest, StyledValuesTakeTheRowLookUnlessTheyKeepTheirOwn)
{
    // Blank runs stand on both sides of the one word with a font size of its own, so trimming and
    // restyling can be checked on the same value.
    platform::AttributedString styled;
    QTextCharFormat big;
    big.setFontPointSize(30);
    styled.append(QStringLiteral("  \n"));
    styled.append(QStringLiteral("Big"), big);
    styled.append(QStringLiteral(" \n"));

    // Without its own look the value loses the blanks and line breaks around it, and the row's
    // font at size 16 replaces the 30 points set above.
    DetailSingleItem restyled(std::nullopt, styled, QStringLiteral("T"), std::nullopt, false);
    EXPECT_EQ(restyled.shownContent().string(), QStringLiteral("Big"));
    EXPECT_EQ(restyled.shownContent().formatAt(0).font(), platform::Fonts::named(u"Montserrat-Regular"_s, 16));
    EXPECT_EQ(restyled.shownContent().formatAt(0).foreground().color(),
              platform::NamedColors::color(u"CommentTextColor"_s));
    // With its own look kept, the value stays equal to what was given, surrounding blanks
    // included.
    DetailSingleItem kept(std::nullopt, styled, QStringLiteral("T"), std::nullopt, true);
    EXPECT_EQ(kept.shownContent(), styled);
    // Text wins only when there is no styled value.
    DetailSingleItem both(QStringLiteral("plain"), styled, QStringLiteral("T"), std::nullopt, true);
    EXPECT_EQ(both.shownContent().string(), styled.string());
}

TEST_F(DetailsRequestSectionsTest, SharedWithListsFollowWhatTheSiteAllows)
{
    struct Case {
        const char *name;
        const char *reqDetails;
        QStringList lists;
        // The expected outcome: whether the chips of the lists offer their remove button.
        bool removable;
    };
    // Only a JSON false takes the remove buttons away. A missing flag, a true one and the text
    // "false" all leave them in place. An empty participants array adds no list, not even an empty
    // one.
    const Case cases[] = {
        {"removable by default", R"({"participants":[{"displayName":"Ann","key":"u1"}],"organisations":[{"id":7,"name":"Acme"}]})",
         {text("sharedWith") + u": Ann (1 shown)"_s, text("organization") + u": Acme (1 shown)"_s}, true},
        {"not removable", R"({"participants":[{"displayName":"Ann","key":"u1"}],"canRemoveParticipants":false})",
         {text("sharedWith") + u": Ann (1 shown)"_s}, false},
        {"removable", R"({"participants":[{"displayName":"Ann","key":"u1"}],"canRemoveParticipants":true})",
         {text("sharedWith") + u": Ann (1 shown)"_s}, true},
        {"not a truth value", R"({"participants":[{"displayName":"Ann","key":"u1"}],"canRemoveParticipants":"false"})",
         {text("sharedWith") + u": Ann (1 shown)"_s}, true},
        {"only organisations", R"({"participants":[],"organisations":[{"id":7,"name":"Acme"}]})",
         {text("organization") + u": Acme (1 shown)"_s}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderingDetails *details = show();
        Json models = Json::object();
        models.set("reqDetails", detailsRequestSectionsParse(c.reqDetails));
        details->renderRequest(models, Json(), Json::array(), Json::object(), Json::object(), Json::object(),
                               Json::array());
        QStringList lists;
        // Cuts the leading "chips " that rows() puts before each list, so the expected strings can
        // start with the title.
        for (const QString &row : rows(details).mid(kHeaderRows))
            lists << row.mid(QStringLiteral("chips ").size());
        EXPECT_EQ(lists, c.lists);
        for (DetailMultiItems *list : rowsOf<DetailMultiItems>(details)) {
            // The key is the default one of show(); the list needs it to address its removals.
            EXPECT_EQ(list->issueKey, QStringLiteral("SD-12"));
            EXPECT_EQ(list->hideRemoveButton, !c.removable);
            const auto *remove = list->cells().constFirst()->findChild<QToolButton *>(QStringLiteral("buttonRemove"));
            ASSERT_TRUE(remove);
            // isVisible is true only when the parents are visible as well, so this also depends on
            // the screen really being on show.
            EXPECT_EQ(remove->isVisible(), c.removable);
        }
        navigation->dismiss(false);
        QCoreApplication::processEvents();
    }
}

// The chips stand in the section's first frame: laid out later, they would push down the
// rows below them while the user reads.
TEST_F(DetailsRequestSectionsTest, ChipsAreLaidOutWithTheirSectionAndLaterFramesMoveNothingBelow)
{
    RenderingDetails *details = show();
    Json models = Json::object();
    models.set("reqDetails", detailsRequestSectionsParse(R"({"participants":[{"displayName":"Ann","key":"u1"},{"displayName":"Bo","key":"u2"}]})"));
    Json issue = detailsRequestSectionsParse(R"({"fields":[{"id":"customfield_1","label":"After","value":"below the chips"}]})");
    details->renderRequest(models, Json(), Json::array(), issue, Json::object(), Json::object(), Json::array());
    // rows() would advance the clock, so the list is fetched with rowsOf and the next check sees
    // the state right after rendering.
    DetailMultiItems *list = rowsOf<DetailMultiItems>(details).constFirst();
    EXPECT_EQ(list->cells().size(), 2) << "no clock has run";
    QWidget *after = UiDriver::findByText(details->view(), QStringLiteral("below the chips"));
    ASSERT_TRUE(after);
    // Lets Qt do its pending layout work. The test clock stays where it was, so whatever waits for
    // that clock has not run yet.
    QCoreApplication::processEvents();
    EXPECT_GT(list->collectionView()->height(), 0);
    // Measured in window coordinates, so a shift of any parent between here and the second
    // measurement would be noticed too.
    const QPoint shown = after->mapTo(window.get(), QPoint(0, 0));
    services->clock().advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(after->mapTo(window.get(), QPoint(0, 0)), shown);
}

// The whole page as the site sends it, and removals from its lists.
class DetailsRequestPageTest : public DetailsRequestSectionsTest {
protected:
    // Opens a request with a portal, which makes the screen load it from the site, and waits up to
    // ten seconds for the end. Both conditions are needed: an indicator at rest alone could also
    // mean that loading has not begun. The wait uses EXPECT because an ASSERT cannot stand in a
    // function that returns a value.
    RenderingDetails *load(const QString &key)
    {
        RenderingDetails *details = show(key, QStringLiteral("1"));
        EXPECT_TRUE(QTest::qWaitFor(
            [details] { return details->attachmentSections > 0 && !details->activityIndicatorView->isAnimating(); },
            10000));
        services->clock().advance(200);
        QCoreApplication::processEvents();
        return details;
    }

    // Finds a chip list by its translated title and gives nullptr when the page has none, so
    // callers assert the result before using it.
    DetailMultiItems *list(Details *details, const char *titleKey)
    {
        for (DetailMultiItems *l : rowsOf<DetailMultiItems>(details))
            if (l->labelFieldTitle()->text() == text(titleKey))
                return l;
        return nullptr;
    }

    // Presses a chip's remove button, confirms the alert and waits until the list no longer counts
    // the press as pending. True means that the removal was answered, not that it succeeded: a
    // refused one returns true as well. The chip index must exist, since the cell is used without
    // a check.
    bool removeConfirmed(DetailMultiItems *block, int chip)
    {
        auto *remove = block->cells().value(chip)->findChild<QToolButton *>(QStringLiteral("buttonRemove"));
        if (!UiDriver::click(remove) || !alert())
            return false;
        return alert()->triggerAction(text("delete"))
               && QTest::qWaitFor([block] { return !block->isDeletePressed(); }, 10000);
    }

    // Saves a picture of the window to a folder beside the program's own. It is compared with
    // nothing, so it cannot fail a test.
    void grab(const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/details");
        QDir().mkpath(folder);
        QTest::qWait(50);
        UiDriver::grab(window.get(), folder + u'/' + name + QStringLiteral(".png"));
    }
};

TEST_F(DetailsRequestPageTest, TheFilledPageOfTheSampleRequest)
{
    RenderingDetails *details = load(QStringLiteral("DESK-1"));
    // The whole list is compared and no header is cut off, because the approval, section title,
    // SLA and separator rows stand between the header rows here.
    EXPECT_EQ(rows(details),
              QStringList({text("summary") + u": Laptop does not start"_s, u"approvalAction"_s,
                           text("status") + u": Waiting for support"_s, u"sectionTitle"_s, u"slaView"_s,
                           u"slaView"_s, u"slaView"_s, u"slaView"_s, u"slaView"_s, u"slaView"_s, u"slaView"_s,
                           u"separator"_s, text("creator") + u": Demo Customer"_s, text("serviceDesk") + u": Demo Desk"_s,
                           text("requestType") + u": Hardware problem"_s, text("date") + u": 01/Dec/26 9:30 AM"_s,
                           u"chips "_s + text("sharedWith") + u": Ann Lee,Bob Stone (2 shown)"_s,
                           u"chips "_s + text("organization") + u": Demo Corp (1 shown)"_s, u"web Description"_s,
                           u"Operating system: Ubuntu 24.04"_s, u"Affected users: 5"_s,
                           u"chips Labels: hardware,urgent (2 shown)"_s, u"Steps taken: Restarted it twice and unplugged the dock."_s,
                           u"chips Device: LAP-17 (1 shown)"_s, u"waitingForApprovalView"_s}));
    const QList<DetailSingleItem *> header = rowsOf<DetailSingleItem>(details);
    // The avatar's address names no size, so format and size are added to it as for any row
    // picture.
    EXPECT_EQ(header[2]->imageString, serverUrl() + u"/secure/useravatar?avatarId=10122&format=png&size=large"_s);
    // There is no "format=png" here, unlike in an address built from requestIcon: this one comes
    // from an address the site sent, with its size raised.
    EXPECT_EQ(header[4]->imageString,
              serverUrl() + u"/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&avatarId=10500"_s);
    EXPECT_FALSE(details->attachmentsGiven.isEmpty());
    grab(QStringLiteral("filled-details-tab"));
}

// The demo's requests of each kind of form, listed in the requests tab, open with the values
// they were raised with.
TEST_F(DetailsRequestPageTest, TheDemoRequestsOfEachKindOfFormOpenWithTheirValues)
{
    struct Case {
        const char *key;
        // Rows that must be somewhere on the page. Other rows, and the order, are left open.
        std::vector<const char *> values;
    };
    const Case cases[] = {
        {"DESK-3",
         {"Connection type: Home broadband", "Priority: High", "Organisation: Demo Corp",
          "chips Line manager: Ann Lee (1 shown)", "chips People to keep informed: John Smith,Bob Stone (2 shown)",
          "chips Laptop that connects: LAP-17 (1 shown)", "chips Other devices that connect: PRN-18 (1 shown)",
          "Access starts: 07/Dec/26 8:00 AM", "chips Systems: Email,Remote desktop (2 shown)"}},
        {"DESK-22",
         {"chips Office: Head office (1 shown)", "chips Equipment to move: LAP-17,PRN-18 (2 shown)",
          "chips Also affected: Branch office (1 shown)"}},
        {"DESK-18",
         {"Building: Head office, Berlin", "Entrance: Underground car park",
          "Where to collect the badge: Reception on the ground floor, weekdays 8:00 to 17:00", "Urgency: Today"}},
        {"DESK-16", {"chips Labels: meeting-room,projector (2 shown)"}},
    };
    const std::string listed = site.data("requestlist/requests");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The list is searched as raw text, so the single space after the colon matters. The
        // closing quote keeps a key such as DESK-1 from being found inside DESK-16.
        EXPECT_NE(listed.find(std::string("\"key\": \"") + c.key + "\""), std::string::npos) << "the requests tab lists it";
        RenderingDetails *details = load(QString::fromLatin1(c.key));
        const QStringList shown = rows(details);
        // An empty status message shows that the page reported no trouble while loading.
        EXPECT_EQ(details->statusMessage(), QString());
        for (const char *value : c.values)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(value))) << value << " among\n"
                                                                  << shown.join(u'\n').toStdString();
        details->navigationController()->dismiss(false);
        // Lets the pending events of the dismissal run before the next request is opened.
        QTest::qWait(0);
    }
}

TEST_F(DetailsRequestPageTest, ServerParticipantAndOrganisationLeaveTheRequest)
{
    RenderingDetails *details = load(QStringLiteral("SD-12"));
    DetailMultiItems *people = list(details, "sharedWith");
    ASSERT_TRUE(people);
    ASSERT_TRUE(removeConfirmed(people, 0));
    // A server site takes participants away with a POST that names the user by userKey. Exactly
    // one request may arrive for the one confirmed removal.
    const auto posts = site.requestsTo("/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/SD-12");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(posts[0].body)), detailsRequestSectionsParse(R"({"userKey":"u1"})"));
    // The list hides after the removal instead of staying behind as a bare title.
    EXPECT_TRUE(people->isHidden());

    DetailMultiItems *organisations = list(details, "organization");
    ASSERT_TRUE(organisations);
    ASSERT_TRUE(removeConfirmed(organisations, 0));
    const auto puts = site.requestsTo("/rest/servicedesk/1/customer/participants/SD-12/removeOrganisation");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    // The organisation's id is sent as text, "7" and not 7.
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(puts[0].body)), detailsRequestSectionsParse(R"({"organisationId":"7"})"));
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(DetailsRequestPageTest, CloudParticipantLeavesByAccountId)
{
    // Must come before load, as the screen's requests are to go to the cloud site; the recorded
    // ones are then read from cloudSite() and not from site.
    storeSite(cloudUrl());
    RenderingDetails *details = load(QStringLiteral("SD-12"));
    DetailMultiItems *people = list(details, "sharedWith");
    ASSERT_TRUE(people);
    ASSERT_TRUE(removeConfirmed(people, 0));
    // The cloud differs from the server in path, method and body: a PUT to removeParticipant that
    // names the person by accountId.
    const auto puts = cloudSite().requestsTo("/rest/servicedesk/1/customer/participants/SD-12/removeParticipant");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(puts[0].body)), detailsRequestSectionsParse(R"({"accountId":"a1"})"));
}

TEST_F(DetailsRequestPageTest, ARefusedRemovalIsShownAndTheChipStays)
{
    // The answer is scripted before the page loads, so it is in place by the time the removal is
    // sent.
    site.script("PUT", "/rest/servicedesk/1/customer/participants/SD-12/removeOrganisation", testsite::Reply::empty(500));
    RenderingDetails *details = load(QStringLiteral("SD-12"));
    DetailMultiItems *organisations = list(details, "organization");
    ASSERT_TRUE(organisations);
    // This holds although the site answers 500, because the helper only waits for the pending
    // press to end.
    ASSERT_TRUE(removeConfirmed(organisations, 0));
    // A second alert, after the one that asked for confirmation, which carries the error.
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("internalServerError"));
    EXPECT_EQ(organisations->cells().size(), 1);
    EXPECT_FALSE(organisations->isHidden());
}

TEST_F(DetailsRequestPageTest, TheRequestKeyIsOnePathSegmentOfTheRemoval)
{
    // The path is scripted with a plain space, while the request recorded below has it in its
    // encoded form.
    site.script("PUT", "/rest/servicedesk/1/customer/participants/DESK 1/removeOrganisation", testsite::Reply::json("{}"));
    // No portal is given, so nothing is loaded and the organisation is fed by hand.
    RenderingDetails *details = show(u"DESK 1"_s);
    Json models = Json::object();
    models.set("reqDetails", detailsRequestSectionsParse(R"({"organisations":[{"id":7,"name":"Acme"}]})"));
    details->renderRequest(models, Json(), Json::array(), Json::object(), Json::object(), Json::object(), Json::array());
    services->clock().advance(200);
    DetailMultiItems *organisations = list(details, "organization");
    ASSERT_TRUE(organisations);
    ASSERT_TRUE(removeConfirmed(organisations, 0));
    // Gathers every PUT the site received, not just those to the expected path, so a removal sent
    // to a wrong address would show up in the comparison.
    std::vector<std::string> targets;
    for (const testsite::RecordedRequest &request : site.requests())
        if (request.method == "PUT")
            targets.push_back(request.target);
    // The space in "DESK 1" must arrive as %20, which keeps the key together as one segment
    // between its two slashes.
    EXPECT_EQ(targets, std::vector<std::string>{"/rest/servicedesk/1/customer/participants/DESK%201/removeOrganisation"});
    EXPECT_TRUE(organisations->isHidden());
}

} // namespace
