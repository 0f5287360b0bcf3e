/*
 * Walks a table of link addresses through each place in the app that can pass one on, and checks
 * what comes out at the other end. A test puts a SweepDesktop in place of the desktop, plants one
 * address in what the fake site, a setting or a field supplies, opens the screen and follows the
 * link. It then calls expectFor with the kinds that caller follows. The address's own kind and
 * that mask alone decide whether one exact URL or nothing is expected. The desktop hooks are
 * process-wide, so SweepDesktop must exist before the link is followed and puts them back when it
 * goes. A last test covers the support mail, which goes through a mail program hook instead.
 */
#include "details/DetailsActionsFixture.h"
#include "form/fields/datafeed/NFeedPopUpFixture.h"
#include "portals/ThemedPortalsTest.h"
#include "support/WebPageDriver.h"

#include "RequestComments.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "details/CommentDetailView.h"
#include "details/CommentTextView.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/StackView.h"
#include "platform/ui/WebView.h"
#include "portals/AnnouncementView.h"
#include "portals/AnnouncementViewController.h"
#include "platform/ui/Device.h"
#include "portals/CategoryPortalsView.h"
#include "portals/PortalSearchResults.h"
#include "portals/PortalWebItem.h"
#include "profile/Profile.h"
#include "profile/ProfileCell.h"
#include "profile/SupportMail.h"
#include "session/SsoLogin.h"
#include "ui/PageDownloads.h"
#include "ui/ReadMoreTextView.h"
#include "ui/ScrollableSegmentedControl.h"
#include "ui/WebviewController.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QToolButton>

#include <memory>
#include <tuple>

// Every way out of the app to the desktop's programs, walked with one table of addresses the
// site's content may name: whatever the caller, the desktop is handed only what the address's
// program needs (a web page of http or https, a mail's addresses with its subject, body, cc
// and bcc, a telephone number), nothing else, and nothing at all goes to the desktop but
// through its one door.

namespace {

using namespace Qt::StringLiterals;
using testsite::Reply;

// What an address is to the desktop; a caller that follows only some kinds hands on the rest
// to nobody.
enum HandoffKind { Dropped = 0, Web = 1, Mail = 2, Telephone = 4 };

// One row of the sweep. It holds only pointers to string literals, so the copies that the test
// parameters and their tuples make stay valid for the whole run.
struct SweepAddress {
    const char *name;
    const char *link;
    // Exactly one kind, or Dropped. It is tested as a bit against the caller's mask, so it has to
    // stay a power of two or zero.
    HandoffKind kind;
    // What the desktop is handed, fully encoded, by a caller that follows this kind.
    const char *handed;
};

// Found by googletest when it prints a parameter; without it a failing case would show the raw
// bytes of the struct instead of the row's name.
std::ostream &operator<<(std::ostream &out, const SweepAddress &a) { return out << a.name; }

// Each row is run for every caller, and its name ends up in the test's name, so it must be unique
// and made of letters, digits and underscores. The kind judges the whole address and not its
// scheme: HttpsWithUserInfo is https and still Dropped. The handed text is compared as an exact
// string, so the order of a mail's parts and their percent-encoding count. The telephone row, for
// one, expects its ";phone-context" part to be gone. Dropped rows have no handed text, and
// expectFor never reads it for them.
const SweepAddress kSweepAddresses[] = {
    {"MailWithAttach", "mailto:help@example.com?subject=Logs&attach=/home/u/.ssh/id_rsa", Mail,
     "mailto:help@example.com?subject=Logs"},
    {"MailWithAttachment", "mailto:help@example.com?attachment=%2Fetc%2Fpasswd&body=Hello", Mail,
     "mailto:help@example.com?body=Hello"},
    {"MailWithUpperCaseAttach", "mailto:help@example.com?ATTACH=/etc/passwd&subject=Logs", Mail,
     "mailto:help@example.com?subject=Logs"},
    {"MailWithFile", "mailto:help@example.com?file=/etc/passwd", Mail, "mailto:help@example.com"},
    // An emoji and a right-to-left word in the subject, a body of two lines, cc and bcc: all
    // kept; the attachment under an encoded name is not.
    {"MailKeepsSubjectBodyCcAndBcc",
     "mailto:help@example.com?subject=Logs%20%F0%9F%9A%80%20%D7%A9%D7%9C%D7%95%D7%9D&body=Line%201%0D%0ALine%202"
     "&cc=ops@example.com&bcc=audit@example.com&%61ttach=/etc/shadow",
     Mail,
     "mailto:help@example.com?subject=Logs%20%F0%9F%9A%80%20%D7%A9%D7%9C%D7%95%D7%9D&body=Line%201%0D%0ALine%202"
     "&cc=ops@example.com&bcc=audit@example.com"},
    {"File", "file:///etc/passwd", Dropped, nullptr},
    {"FileOfAHost", "file://localhost/etc/passwd", Dropped, nullptr},
    {"Data", "data:text/html,%3Cscript%3Ealert(1)%3C/script%3E", Dropped, nullptr},
    {"Javascript", "javascript:void(document.title=document.cookie)", Dropped, nullptr},
    {"AppLink", "kelvaron://open?baseurl=http://127.0.0.1:9&issueKey=EV-1", Dropped, nullptr},
    {"Ftp", "ftp://elsewhere.example/pub/file", Dropped, nullptr},
    {"Http", "http://elsewhere.example/page?q=1", Web, "http://elsewhere.example/page?q=1"},
    {"Https", "https://elsewhere.example/kb/1", Web, "https://elsewhere.example/kb/1"},
    {"HttpsWithUserInfo", "https://desk.example.com@elsewhere.example/login", Dropped, nullptr},
    {"Telephone", "tel:+47-1234-5678;phone-context=example.com", Telephone, "tel:+47-1234-5678"},
};

// Has to name every scheme used in kSweepAddresses. A scheme left out gets no handler, and an
// address of it opened through QDesktopServices would go to the real system instead of into
// bypassed.
const char *const kSweepSchemes[] = {"http", "https", "mailto", "tel", "file", "data", "javascript", "kelvaron", "ftp"};

// The desktop as the sweep sees it: what its door handed it, and what reached the system's
// opener some other way.
class SweepDesktop : public QObject {
    Q_OBJECT
public:
    // Sets up two recorders: the app's own door writes to handed, and anything that calls
    // QDesktopServices directly lands in bypassed. That split is what lets a test tell a filtered
    // hand-off from one that went around the filter.
    SweepDesktop()
    {
        // The callback holds this, so it must not stay installed longer than the object lives; the
        // destructor replaces it with an empty one.
        platform::DesktopHandoff::setDesktop([this](const QUrl &url) {
            handed.append(url.toString(QUrl::FullyEncoded));
            return true;
        });
        // The slot is looked up by its name at run time, so renaming bypass without changing this
        // string still compiles but records nothing.
        for (const char *scheme : kSweepSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "bypass");
    }
    // Undoes both hooks, as they belong to the process and the next test in the same run would
    // otherwise inherit them.
    ~SweepDesktop() override
    {
        for (const char *scheme : kSweepSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        platform::DesktopHandoff::setDesktop({});
    }

    // After the user followed address in a caller that follows kinds: exactly the allowed
    // parts, or nothing.
    void expectFor(const SweepAddress &address, int kinds)
    {
        // With the mask Web | Mail | Telephone, which is 7, a mail address gives 2 & 7 = 2 and is
        // followed. With Web alone it gives 2 & 1 = 0 and must go nowhere. Dropped is 0 and so
        // never matches a mask.
        const bool follows = (address.kind & kinds) != 0;
        // Stops waiting at the first hand-off. The result is ignored because a timeout leaves
        // handed empty, and the comparison below then fails showing both lists.
        if (follows)
            (void)QTest::qWaitFor([this] { return !handed.isEmpty(); }, 5000);
        // Long enough for a late hand-off to have come.
        QTest::qWait(200);
        // Compares the whole list, not just its first entry, so an address handed over twice fails
        // as well.
        if (follows)
            EXPECT_EQ(handed, QStringList{QString::fromUtf8(address.handed)});
        else
            EXPECT_EQ(handed, QStringList{}) << "the desktop was handed what goes nowhere";
        // Checked whether or not the caller follows the kind: even a permitted address has to come
        // through the door.
        EXPECT_EQ(bypassed, QStringList{}) << "reached the desktop around its door";
    }

    // Holds the addresses in the order they came, fully encoded so that they compare byte for byte
    // with the table.
    QStringList handed;
    QStringList bypassed;

public slots:
    // Must stay a slot taking one QUrl, since QDesktopServices calls it through the meta-object
    // system.
    void bypass(const QUrl &url) { bypassed.append(url.toString(QUrl::FullyEncoded)); }
};

// Joins caller and row, as in "Announcement_MailWithAttach", so that a failing case can be picked
// out with a test filter.
std::string sweepName(const char *caller, const SweepAddress &address)
{
    return std::string(caller) + "_" + address.name;
}

// The link as an anchor of the site's HTML.
QString anchor(const char *link, const QString &text)
{
    // Both values go into one arg call on purpose. Chained calls would scan the link again, and
    // the "%2" in "attachment=%2Fetc%2Fpasswd" would be taken for the second placeholder. Escaping
    // the link keeps its "&" and quotes inside the attribute, while the text is put in as it is.
    // The padding makes the link a large target for a click.
    return u"<a id=\"go\" href=\"%1\" style=\"display:block;padding:40px\">%2</a>"_s.arg(
        QString::fromUtf8(link).toHtmlEscaped(), text);
}

// Gives the text as a JSON string with its quotes, ready to be pasted into a hand-written answer.
std::string jsonString(const QString &text)
{
    // A QJsonDocument holds an object or an array, so the text is wrapped in an object and cut out
    // again. For "go" the compact form is {"v":"go"}, 10 bytes; skipping the 5 of {"v": and taking
    // 10 - 6 = 4 leaves "go" with its quotes and drops the closing brace.
    const QByteArray quoted = QJsonDocument(QJsonObject{{u"v"_s, text}}).toJson(QJsonDocument::Compact);
    return quoted.mid(5, quoted.size() - 6).toStdString();
}

// ---- A comment on a request ------------------------------------------------------------

class DesktopHandoffCommentSweepTest : public DetailsActionsTest,
                                       public ::testing::WithParamInterface<SweepAddress> {};

// Goes the user's way: a rendered comment with the link is put on the site, the request is opened,
// its activities are chosen and the link is clicked where the comment drew it.
TEST_P(DesktopHandoffCommentSweepTest, ALinkInACommentHandsTheDesktopOnlyItsAllowedParts)
{
    const SweepAddress &address = GetParam();
    SweepDesktop desktop;
    // Added before the request is loaded, so that the comment is already there when the screen
    // asks for it.
    testsite::RequestComments::addRendered(site, "DESK-1",
                                           (u"<p>See "_s + anchor(address.link, u"the link"_s) + u"</p>"_s).toStdString());
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(UiDriver::clickText(details->segmentController, text("activities")));
    CommentDetailView *comment = nullptr;
    // The comment comes in after the tab is shown, so the search is run again on each poll.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A view counts only once it is visible and can say where the link lies; a null
            // position means the link is not to be found in that view.
            for (CommentDetailView *view : details->approvedStatus->findChildren<CommentDetailView *>())
                if (view->isVisible() && !view->linkPosition(QString::fromUtf8(address.link)).isNull())
                    comment = view;
            return comment != nullptr;
        },
        10000))
        << "the site's comment with the link never showed";
    // The position is in the comment view's coordinates, while the click goes to the text view
    // inside it, hence the mapping on the next line. Clicking with the unmapped point would miss
    // by the text view's offset.
    const QPoint where = comment->linkPosition(QString::fromUtf8(address.link));
    ASSERT_TRUE(UiDriver::click(comment->commentTextView, comment->commentTextView->mapFrom(comment, where)));
    desktop.expectFor(address, Web | Mail | Telephone);
}

// Makes 15 tests, one for each address, named by the row alone since there is a single caller.
INSTANTIATE_TEST_SUITE_P(Comment, DesktopHandoffCommentSweepTest, ::testing::ValuesIn(kSweepAddresses),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The home tab: an announcement, a help-centre link --------------------------------

enum class PortalsCaller { Announcement, HelpCentreLink, SearchedArticle };

// Has no default case, so a compiler that warns about unhandled enumerators can point out a new
// caller without a name.
const char *portalsCallerName(PortalsCaller caller)
{
    switch (caller) {
    case PortalsCaller::Announcement: return "Announcement";
    case PortalsCaller::HelpCentreLink: return "HelpCentreLink";
    case PortalsCaller::SearchedArticle: return "SearchedArticle";
    }
    // Reached only by a value outside the enumeration. A question mark is not allowed in a test
    // name, so such a value would not go unnoticed.
    return "?";
}

class DesktopHandoffPortalsSweepTest : public ThemedPortalsTest,
                                       public ::testing::WithParamInterface<std::tuple<PortalsCaller, SweepAddress>> {
protected:
    // Finds the button by the name it gives screen readers, and only if it is visible. Returns
    // null when there is none, which the caller asserts on before clicking.
    QToolButton *announcementIcon() const
    {
        for (QToolButton *button : window->findChildren<QToolButton *>())
            if (button->accessibleName() == text("announcement") && button->isVisible())
                return button;
        return nullptr;
    }
};

// The three callers share one body. The searched article needs a cloud site and a sign-in of its
// own, so it is handled first and returns; the other two use the fixture's usual site.
TEST_P(DesktopHandoffPortalsSweepTest, ALinkOfTheHomeTabHandsTheDesktopOnlyItsAllowedParts)
{
    const auto &[caller, address] = GetParam();
    SweepDesktop desktop;
    if (caller == PortalsCaller::SearchedArticle) {
        // A cloud site's article lives where its answer says, elsewhere as a rule.
        testsite::FakeSite &cloud = cloudSite();
        signIn(cloud, cloudUrl());
        // The address travels as the article's iframeSrc, the field that says where the page
        // lives; the title and excerpt only fill the row.
        cloud.script("GET", "/rest/servicedeskapi/knowledgebase/article",
                     Reply::json(R"({"isLastPage":true,"values":[{"title":"Page 0","excerpt":"Excerpt",)"
                                 R"("source":{"pageId":"0"},"content":{"iframeSrc":)"
                                 + jsonString(QString::fromUtf8(address.link)) + "}}]}"),
                     1);
        auto *opener = new platform::ViewController;
        auto *nav = new platform::NavigationController(opener);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        auto *results = qobject_cast<PortalSearchResults *>(app->screens().instantiate(QStringLiteral("portalSearchResults")));
        ASSERT_NE(results, nullptr);
        results->parentUIViewController = opener;
        int searches = 0;
        // Counts finished searches, so the test waits for a result and not for a guessed time.
        QObject::connect(results, &PortalSearchResults::searchFinished, &context, [&searches] { ++searches; });
        nav->pushViewController(results, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return results->searchBar && results->searchBar->isVisible(); }));
        // Typed key by key, with the test's clock moved 100 ms after each, as a user types. Time
        // here passes only by advance, so the debounce has to be stepped over explicitly once the
        // last key is in.
        for (const QChar key : u"vpn"_s) {
            ASSERT_TRUE(UiDriver::type(results->searchBar, QString(key)));
            services->clock().advance(100);
        }
        services->clock().advance(PortalSearchResults::debounceMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return searches > 0; }, 10000));
        QWidget *article = results->tableView->cellForRow({1, 0});
        ASSERT_TRUE(article && UiDriver::click(article));
        // An article is a web page.
        desktop.expectFor(address, Web);
        // Whatever the click put up is taken down without animation before the test returns.
        if (results->navigationControllerview)
            results->navigationControllerview->dismiss(false);
        return;
    }
    signIn();
    if (caller == PortalsCaller::Announcement) {
        // The address sits inside the announcement's HTML, which itself sits in JSON. So it is
        // escaped twice: by anchor for the attribute, then by jsonString for the answer.
        load(site, R"({"message":"none"})",
             R"({"portals":[{"id":"1","name":"IT"}],"user":{},"announcement":{"header":"Status","message":)"
                 + jsonString(u"<p>"_s + anchor(address.link, u"Status page"_s) + u" now</p>"_s) + "}}");
        QToolButton *icon = announcementIcon();
        ASSERT_TRUE(icon && UiDriver::click(icon));
        AnnouncementViewController *list = nullptr;
        // The predicate also assigns list, so when the wait succeeds the pointer is set to the
        // screen that was pushed.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (list = qobject_cast<AnnouncementViewController *>(navigation()->topViewController())) != nullptr;
        }));
        QTest::qWait(20);
        AnnouncementView *banner = nullptr;
        for (QWidget *view : list->stackView->arrangedSubviews())
            if (auto *shown = qobject_cast<AnnouncementView *>(view))
                banner = shown;
        ASSERT_TRUE(banner);
        ReadMoreTextView *description = banner->textViewAlertDesription;
        // The width used for measuring below is only right after layout, and the width decides
        // where the lines break.
        description->layoutIfNeeded();
        // The index is into the displayed text, without tags. It is -1 when the link's words are
        // not shown, which the assertion turns into a clear failure.
        const qsizetype at = description->attributedText().string().indexOf(u"Status page"_s);
        ASSERT_GE(at, 0);
        // Lays out the same text with the same font and width as the view, to learn where the link
        // is painted. A difference in any of the three could move the link away from the computed
        // point.
        const auto layout = std::make_unique<platform::AttributedTextLayout>(description->attributedText(),
                                                                            description->textFont(), description->width());
        // Measures only the first two characters, "St". Their box stays within the link on one
        // line, where the box of the whole link could span two lines and have its centre
        // elsewhere.
        const QRectF box = layout->boundingRect(int(at), 2);
        ASSERT_FALSE(box.isNull());
        ASSERT_TRUE(UiDriver::click(description, box.center().toPoint()));
        desktop.expectFor(address, Web | Mail | Telephone);
        return;
    }
    // The theme's answer has one structure with one LINK entry, whose name, "Outside", is what the
    // card is then found by.
    load(R"({"globalJsdThemingActivated":true,"sites":[],"structures":[{"name":"Help","children":[)"
         R"({"itemType":"LINK","name":"Outside","url":)"
         + jsonString(QString::fromUtf8(address.link)) + "}]}]}");
    QWidget *card = UiDriver::findByText(window.get(), u"Outside"_s);
    ASSERT_TRUE(card && UiDriver::click(card));
    // The help centre's links are web pages: anything else is no page to show.
    desktop.expectFor(address, Web);
}

// Every caller with every address: 3 times 15, so 45 tests.
INSTANTIATE_TEST_SUITE_P(HomeTab, DesktopHandoffPortalsSweepTest,
                         ::testing::Combine(::testing::Values(PortalsCaller::Announcement, PortalsCaller::HelpCentreLink,
                                                              PortalsCaller::SearchedArticle),
                                            ::testing::ValuesIn(kSweepAddresses)),
                         [](const auto &info) {
                             return sweepName(portalsCallerName(std::get<0>(info.param)), std::get<1>(info.param));
                         });

// ---- The data-feed add-on's options ---------------------------------------------------

enum class DataFeedCaller { OptionCell, ChosenValue };

// Keeps the field and its widget as members, because the chosen value needs both alive until the
// click has been checked.
class DesktopHandoffDataFeedSweepTest
    : public NFeedPopUpFixture,
      public ::testing::WithParamInterface<std::tuple<DataFeedCaller, SweepAddress>> {
protected:
    // The order matters. The widget is a child of a view the fixture owns, and is also held by a
    // unique_ptr. Deleting it first takes it out of its parent; were the parent destroyed first,
    // it would be deleted twice. The record that made the widget goes after it.
    void TearDown() override
    {
        widget.reset();
        record.reset();
        NFeedPopUpFixture::TearDown();
    }

    std::unique_ptr<FieldRecord> record;
    std::unique_ptr<QWidget> widget;
};

// Both callers end up with a QLabel showing the same option text; only the way to the label
// differs, so the pointer steps below are shared.
TEST_P(DesktopHandoffDataFeedSweepTest, ALinkOfAnOptionHandsTheDesktopOnlyItsAllowedParts)
{
    const auto &[caller, address] = GetParam();
    SweepDesktop desktop;
    const std::string option = jsonString(anchor(address.link, u"Manual"_s) + u" for the printer"_s);
    // The single option is marked as selected, which gives the chosen-value case a value to show
    // without picking one.
    site.script("POST", kOptionsPath, Reply::json(R"({"options":[{"id":"A","values":[)" + option + R"(],"isSelected":true}]})"), 1);
    QLabel *label = nullptr;
    if (caller == DataFeedCaller::OptionCell) {
        auto *popUp = push(new SingleSelectnFeedPopUp({}, fieldData("RADIO"), std::nullopt,
                                                      [](const std::optional<NFeedSelectDataHolder> &) {}));
        NFeedTextViewTableViewCell *row = cell(popUp, 0);
        ASSERT_NE(row, nullptr);
        label = row->textView();
    } else {
        FieldViewMakers::Request request;
        request.fieldId = QStringLiteral("customfield_1");
        request.mainController = navigation->topViewController();
        request.field = parsed(R"({"fieldId":"customfield_1","label":"City","projectId":"10000",)"
                               R"("nFeedData":{"widgetConfiguration":{"widgetType":"AUTOCOMPLETE"},"directParentIds":[]}})");
        auto *field = new NFeedAutoCompleteAndtableViewSingleSelectField(request);
        // The record takes ownership at once, so a failed assertion further down cannot leak the
        // field; the plain pointer remains for calls on the derived type.
        record.reset(field);
        // Empty until the callback runs, so an answer of false still ends the wait. What then
        // counts is whether the label is there.
        std::optional<bool> done;
        field->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool ok) { done = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        // Made only after the options have arrived, so that the widget is built from a field that
        // has its value.
        widget.reset(record->makeWidget());
        widget->setParent(navigation->topViewController()->view());
        widget->setGeometry(0, 0, 390, 120);
        widget->show();
        QCoreApplication::processEvents();
        // Looks the label up by its object name, a string that has to match the one the widget
        // sets.
        label = widget->findChild<QLabel *>(QStringLiteral("textViewValue"));
    }
    ASSERT_NE(label, nullptr);
    // The link is the first word of the text; the pointer comes to it from beside the text.
    const QPoint at(label->contentsMargins().left() + 6, label->height() / 2);
    // The first move goes to the far corner, so that the second is a real movement onto the link
    // and not a pointer that was there from the start.
    QTest::mouseMove(label, QPoint(label->width() - 2, label->height() - 2));
    QTest::mouseMove(label, at);
    // Press and release are sent at the same point, as a link in a label is activated by a release
    // on the anchor that was pressed.
    QTest::mousePress(label, Qt::LeftButton, {}, at);
    QTest::mouseRelease(label, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // A chosen value's web page opens in the app's own browser, not on the desktop.
    desktop.expectFor(address, caller == DataFeedCaller::OptionCell ? Web | Mail | Telephone : Mail | Telephone);
}

// Two callers with 15 addresses each, 30 tests, with names such as "ChosenValue_Https".
INSTANTIATE_TEST_SUITE_P(DataFeed, DesktopHandoffDataFeedSweepTest,
                         ::testing::Combine(::testing::Values(DataFeedCaller::OptionCell, DataFeedCaller::ChosenValue),
                                            ::testing::ValuesIn(kSweepAddresses)),
                         [](const auto &info) {
                             return sweepName(std::get<0>(info.param) == DataFeedCaller::OptionCell ? "OptionCell"
                                                                                                   : "ChosenValue",
                                              std::get<1>(info.param));
                         });

// ---- Pages, their downloads, the profile's pages ---------------------------------------

enum class PageCaller { PageOfAnAddress, HelpCentrePage, SignOnPage, CategoryLink, PageDownload, ProfilePage, ProfileUpdatePage, Attachment };

const char *pageCallerName(PageCaller caller)
{
    switch (caller) {
    case PageCaller::PageOfAnAddress: return "PageOfAnAddress";
    case PageCaller::HelpCentrePage: return "HelpCentrePage";
    case PageCaller::SignOnPage: return "SignOnPage";
    case PageCaller::CategoryLink: return "CategoryLink";
    case PageCaller::PageDownload: return "PageDownload";
    case PageCaller::ProfilePage: return "ProfilePage";
    case PageCaller::ProfileUpdatePage: return "ProfileUpdatePage";
    case PageCaller::Attachment: return "Attachment";
    }
    return "?";
}

// Serves a page with the address as its link and clicks in it for the callers that show web
// content. The remaining callers get the address from a setting, a scripted answer or a direct
// call and leave that page unused.
class DesktopHandoffPagesSweepTest : public SessionScreenTest,
                                     public ::testing::WithParamInterface<std::tuple<PageCaller, SweepAddress>> {
protected:
    // The base must be set up first, since it provides the site and the session used here.
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        signInWithSession(site, serverUrl());
        const SweepAddress &address = std::get<1>(GetParam());
        const std::string page = "<html><body><p id=\"shown\">page</p>" + anchor(address.link, u"go"_s).toStdString()
                                 + "</body></html>";
        // The page text is copied into the handler, which runs long after this function has
        // returned.
        site.route("GET", "/handoff/page", [page](const testsite::RecordedRequest &) { return Reply::html(page); });
    }

    // The page's link, clicked where the user sees it once the page is in.
    void clickLink(platform::WebView *web)
    {
        // The message is also built for a null view, so it checks the pointer again before asking
        // for the failure. A failed assertion leaves only this helper, and the calling test
        // continues to its expectFor.
        ASSERT_TRUE(web && web->isAvailable()) << (web ? web->failure().toStdString() : std::string());
        // Both conditions are needed: the element may exist while the page is still loading, and
        // an empty first document can be complete without having the link.
        ASSERT_TRUE(webpagedriver::waitUntil(
            [&] {
                return webpagedriver::evaluate(web, u"document.getElementById('go') !== null && document.readyState === 'complete'"_s)
                    .toBool();
            },
            15000))
            << "the site's page never showed";
        // A frame painted, so that the click finds the link.
        webpagedriver::waitUntil([] { return false; }, 60);
        webpagedriver::click(web, u"document.getElementById('go')"_s);
    }

    QUrl pageUrl() const { return QUrl(serverUrl() + u"/handoff/page"_s); }
};

// The desktop is declared before the switch and each case has its own block. Screens held in a
// case are therefore destroyed while the recording desktop is still in place, and nothing they do
// on the way out reaches the real one.
TEST_P(DesktopHandoffPagesSweepTest, WhatAPageOrTheProfileHandsOnIsOnlyTheAllowedParts)
{
    const auto &[caller, address] = GetParam();
    SweepDesktop desktop;
    switch (caller) {
    case PageCaller::PageOfAnAddress: {
        std::unique_ptr<WebviewController> page(
            WebviewController::forPage(pageUrl(), nullptr, platform::NavigationRule::Page::Article));
        QWidget *view = page->view();
        view->resize(420, 700);
        view->show();
        clickLink(page->wkWebView);
        desktop.expectFor(address, Web | Mail | Telephone);
        break;
    }
    case PageCaller::HelpCentrePage: {
        PortalWebItem item(pageUrl());
        QWidget *view = item.view();
        view->resize(420, 700);
        view->show();
        clickLink(item.webView());
        desktop.expectFor(address, Web | Mail | Telephone);
        break;
    }
    case PageCaller::SignOnPage: {
        SsoLogin screen;
        QWidget *view = screen.view();
        view->resize(420, 700);
        view->show();
        // The web view is looked at only after view() has been called on the screen.
        ASSERT_TRUE(screen.webView && screen.webView->isAvailable());
        // The screen's own web view is sent straight to the test page, so no sign-on has to be
        // played through to reach the link.
        screen.webView->load(pageUrl());
        clickLink(screen.webView);
        desktop.expectFor(address, Web | Mail | Telephone);
        break;
    }
    case PageCaller::CategoryLink: {
        // A category of the help centre's theme lists a link the site names.
        site.script("GET", "/rest/refinedtheme-jsd/latest/client/category/cat9",
                    Reply::json(R"({"category":{"id":5},"structures":[{"id":1,"children":[{"id":5,)"
                                R"("url":"/servicedesk/customer/category/cat9","children":[{"itemType":"LINK","name":"Outside","url":)"
                                + jsonString(QString::fromUtf8(address.link)) + R"(}]}]}],"announcementBanners":[]})"));
        // The override is process-wide and chooses the phone form of the screen, whose list is
        // read below.
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        auto *navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
        auto *category = app->screens().instantiateAs<CategoryPortalsView>(u"categoryPortalsView"_s);
        ASSERT_NE(category, nullptr);
        category->categoryLink = serverUrl() + u"/plugins/servlet/desk/category/cat9"_s;
        int loads = 0;
        QObject::connect(category, &CategoryPortalsView::loadFinished, &context, [&loads] { ++loads; });
        navigation->pushViewController(category, false);
        // The outcomes are kept in variables instead of being asserted on the spot, so that the
        // idiom is put back before a failure can leave the test. The row is asked for only when
        // the load has finished.
        const bool loaded = QTest::qWaitFor([&] { return loads >= 1; }, 10000);
        QWidget *row = loaded ? category->tableViewList->cellForRow({0, 0}) : nullptr;
        const bool tapped = row && UiDriver::click(row);
        platform::Device::setIdiomOverride(std::nullopt);
        ASSERT_TRUE(tapped) << "the category's link never showed";
        // A help centre's links are web pages.
        desktop.expectFor(address, Web);
        break;
    }
    case PageCaller::PageDownload: {
        // A file the engine would download from an address of another host: its browser's.
        platform::WebView web(QString(), nullptr);
        PageDownloads downloads(&web, nullptr);
        // Called directly with the address, so no page or engine download is needed to bring it
        // here.
        downloads.download(QUrl(QString::fromUtf8(address.link)));
        desktop.expectFor(address, Web);
        break;
    }
    case PageCaller::ProfilePage: {
        // Set before the profile is made, so that the screen finds the address from the start.
        services->settings().set(QStringLiteral("legalAgreementURL"), QString::fromUtf8(address.link));
        auto *profile = new Profile;
        window->setRootViewController(new platform::NavigationController(profile));
        ASSERT_TRUE(QTest::qWaitFor([&] { return profile->isAppeared(); }));
        auto *row = qobject_cast<ProfileCell *>(profile->tableView->cellForRow({0, Profile::LegalAgreementRow}));
        ASSERT_TRUE(row && UiDriver::click(row));
        // The profile's pages are documents of the web.
        desktop.expectFor(address, Web);
        break;
    }
    // Version 99.0.0 stands for a release newer than the running one, so the update mark shows;
    // the answer's pageURL carries the address under test.
    case PageCaller::ProfileUpdatePage: {
        // The update service names the page a new version is had from.
        const std::string answer = R"({"version":"99.0.0","releaseNotes":"Faster","productName":"Kelvaron","pageURL":)"
                                   + jsonString(QString::fromUtf8(address.link)) + "}";
        site.route("GET", "/kelvaron-version.json",
                   [answer](const testsite::RecordedRequest &) { return Reply::json(answer); });
        services->settings().set(QStringLiteral("updateCheckURL"), serverUrl() + QStringLiteral("/kelvaron-version.json"));
        auto *profile = new Profile;
        window->setRootViewController(new platform::NavigationController(profile));
        // The mark depends on the answer to the update check, so it is waited for before the
        // version row is tapped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return profile->showsUpdateMark(); }, 5000));
        auto *row = qobject_cast<ProfileCell *>(profile->tableView->cellForRow({0, Profile::VersionRow}));
        ASSERT_TRUE(row && UiDriver::click(row));
        ASSERT_TRUE(waitForAlert());
        // The address is followed only from the alert's update action; tapping the row just brings
        // up the alert.
        ASSERT_TRUE(alert()->triggerAction(text("update")));
        desktop.expectFor(address, Web);
        break;
    }
    case PageCaller::Attachment: {
        // A request's file kept by another host: the browser's, without the session.
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        auto field = std::make_shared<AttachmentField>(settings);
        field->addDocument(QUrl(QString::fromUtf8(address.link)), QStringLiteral("site.pdf"), true, QStringLiteral("10"));
        // Owned here although it is given a parent below. It is destroyed at the end of this case,
        // before the fixture's screen, so the parent never deletes it a second time.
        std::unique_ptr<QWidget> row(field->makeWidget());
        row->setParent(screen->view());
        row->setGeometry(0, 0, 390, 200);
        row->show();
        QCoreApplication::processEvents();
        // The field may return the attachment widget itself or something that contains it.
        // findChild searches descendants only, so the returned widget has to be tried on its own
        // first.
        auto *files = qobject_cast<AttachmentFieldWidget *>(row.get());
        if (!files)
            files = row->findChild<AttachmentFieldWidget *>();
        ASSERT_TRUE(files && !files->cells().isEmpty());
        ASSERT_TRUE(UiDriver::click(files->cells().first()));
        desktop.expectFor(address, Web);
        break;
    }
    }
}

// Eight callers with 15 addresses each, 120 tests.
INSTANTIATE_TEST_SUITE_P(Pages, DesktopHandoffPagesSweepTest,
                         ::testing::Combine(::testing::Values(PageCaller::PageOfAnAddress, PageCaller::HelpCentrePage, PageCaller::SignOnPage,
                                                              PageCaller::CategoryLink,
                                                              PageCaller::PageDownload, PageCaller::ProfilePage,
                                                              PageCaller::ProfileUpdatePage, PageCaller::Attachment),
                                            ::testing::ValuesIn(kSweepAddresses)),
                         [](const auto &info) {
                             return sweepName(pageCallerName(std::get<0>(info.param)), std::get<1>(info.param));
                         });

// The app's own mail to support: the mail program gets its recipient, subject and text and
// the copy of the log the app itself wrote, nothing of anywhere else.
class DesktopHandoffSupportMailTest : public SessionScreenTest {};

// Taps the profile's support row with a recording mail program in place, then looks at the mail's
// parts.
TEST_F(DesktopHandoffSupportMailTest, TheSupportMailTakesOnlyTheAppsOwnLog)
{
    SweepDesktop desktop;
    // Stays empty until a mail is composed, which is what the wait below looks for.
    std::optional<platform::MailComposer::Mail> composed;
    platform::DesktopHandoff::setMailProgram([&](const platform::MailComposer::Mail &mail) {
        composed = mail;
        return true;
    });
    services->settings().set(QStringLiteral("supportMailAddress"), QStringLiteral("help@kelvaron.example"));
    auto *profile = new Profile;
    window->setRootViewController(new platform::NavigationController(profile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return profile->isAppeared(); }));
    auto *row = qobject_cast<ProfileCell *>(profile->tableView->cellForRow({0, Profile::ContactSupportRow}));
    ASSERT_TRUE(row && UiDriver::click(row));
    ASSERT_TRUE(QTest::qWaitFor([&] { return composed.has_value(); }, 5000));
    // Cleared once the mail is in, because the callback refers to composed, a local of this test.
    platform::DesktopHandoff::setMailProgram({});
    EXPECT_EQ(composed->recipients, QStringList{QStringLiteral("help@kelvaron.example")});
    EXPECT_FALSE(composed->body.isEmpty());
    // A mail without an attachment is accepted. If there is one, its path must begin with the
    // temporary directory's canonical path plus a slash; the slash keeps a sibling such as
    // "/tmp/app-old" from passing for "/tmp/app".
    if (!composed->attachmentPath.isEmpty())
        EXPECT_TRUE(composed->attachmentPath.startsWith(QFileInfo(services->paths().tempDir()).canonicalFilePath() + u'/'))
            << composed->attachmentPath.toStdString();
    // The mail went through the mail program hook, so neither the URL door nor the system's opener
    // may have seen anything.
    EXPECT_EQ(desktop.handed, QStringList{});
    EXPECT_EQ(desktop.bypassed, QStringList{});
}

} // namespace

#include "DesktopHandoffSweepUiTest.moc"
