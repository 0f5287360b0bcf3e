#include "NFeedPopUpFixture.h"

#include "AddonServiceRoutes.h"
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/StatefulButton.h"
#include "ui/WebviewController.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

using platform::Json;
using testsite::Reply;

// Whatever the desktop itself would be handed: no link of an option may reach it unchecked.
class DesktopSchemes : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    const QStringList schemes{u"file"_qs, u"smb"_qs, u"x-custom"_qs, u"http"_qs, u"https"_qs, u"mailto"_qs, u"tel"_qs};
    DesktopSchemes()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopSchemes() override
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The one-choice list of a data-feed field.
class SingleSelectnFeedPopUpUiTest : public NFeedPopUpFixture {
protected:
    SingleSelectnFeedPopUp *open(const Json &json, const NFeedChoicePopUp::Options &options = {},
                                 const std::optional<NFeedSelectDataHolder> &checked = std::nullopt)
    {
        return push(new SingleSelectnFeedPopUp(options, json, checked,
                                               [this](const std::optional<NFeedSelectDataHolder> &option) {
                                                   handed.append(option);
                                               }));
    }

    QList<std::optional<NFeedSelectDataHolder>> handed;
};

TEST_F(SingleSelectnFeedPopUpUiTest, HandedNothingItAsksWithTheFormsValuesAndSearchesTheTextShownNotItsMarkup)
{
    site.script("POST", kOptionsPath,
                Reply::json(R"({"options":[{"id":"H","values":["<b>High</b> load"],"isSelected":false},)"
                            R"({"id":"L","values":["Low &amp; slow"]},{"values":["No id"]}]})"));
    SingleSelectnFeedPopUp *popUp = open(fieldData("RADIO", R"({"customfield_2":["5"]})", R"(["customfield_2"])"));
    const auto sent = site.requestsTo(kOptionsPath);
    ASSERT_EQ(sent.size(), 1u);
    const Json query = parsed(sent[0].body);
    EXPECT_EQ(query["formData"].toText(), QStringLiteral(R"({"customfield_1":{"customfield_1":[],"customfield_2":["5"]}})"));
    EXPECT_EQ(query["userInput"], Json(""));
    EXPECT_EQ(query["fieldContext"]["projectKey"], Json("10000"));
    EXPECT_EQ(shownTexts(popUp), (QStringList{u"High load"_qs, u"Low & slow"_qs, u"No id"_qs}));
    EXPECT_TRUE(popUp->searchView()->searchBar()->hasFocus()) << "the keyboard opens with the list";

    const struct {
        const char *typed;
        QStringList rows;
    } cases[] = {
        {"HIGH", {u"High load"_qs}},
        {"b>", {}},
        {"&amp;", {}},
        {"& s", {u"Low & slow"_qs}},
        {"", {u"High load"_qs, u"Low & slow"_qs, u"No id"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        search(popUp, QString::fromUtf8(c.typed));
        EXPECT_EQ(shownTexts(popUp), c.rows);
    }
    EXPECT_EQ(site.requestsTo(kOptionsPath).size(), 1u) << "typing only filters";
    // The rendered rows are drawn in the lists' reading face.
    EXPECT_TRUE(cell(popUp, 0)->textView()->text().contains(u"P052"_qs)
                || cell(popUp, 0)->textView()->text().contains(u"Palatino"_qs));
}

TEST_F(SingleSelectnFeedPopUpUiTest, ATapChoosesATapOnTheChoiceClearsItAndDoneHandsBackWhatIsTicked)
{
    SingleSelectnFeedPopUp *popUp =
        open(fieldData("SELECT"), {option("A", "Alpha"), option("B", "Beta"), option("C", "Gamma")}, option("B", "Beta"));
    EXPECT_TRUE(site.requestsTo(kOptionsPath).empty()) << "options handed over are not asked for";
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, true, false}));

    // Choose by the text and by the keyboard, as well as by a tap on the row.
    ASSERT_TRUE(UiDriver::click(cell(popUp, 0)->textView()));
    EXPECT_EQ(ticks(popUp), (QList<bool>{true, false, false}));
    search(popUp, u"gam"_qs);
    ASSERT_EQ(shownTexts(popUp), QStringList{u"Gamma"_qs});
    cell(popUp, 0)->setFocus();
    QTest::keyClick(cell(popUp, 0), Qt::Key_Space);
    search(popUp, QString());
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false, true})) << "the search kept the pick";
    ASSERT_TRUE(UiDriver::click(cell(popUp, 2)));
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false, false})) << "the ticked row tapped clears it";
    EXPECT_TRUE(handed.isEmpty()) << "nothing leaves before done";

    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_FALSE(handed[0].has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 1; }));
}

TEST_F(SingleSelectnFeedPopUpUiTest, TheRepliesLastMarkedOptionIsTheChoiceAndBackHandsNothing)
{
    site.script("POST", kOptionsPath,
                Reply::json(R"({"options":[{"id":"A","values":["Alpha"],"isSelected":true},)"
                            R"({"id":"B","values":["Beta"],"isSelected":true},{"id":"C","values":["Gamma"],"isSelected":"yes"}]})"));
    SingleSelectnFeedPopUp *popUp = open(fieldData("SELECT"), {}, option("C", "Gamma"));
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, true, false}));
    navigation->popViewController(false);
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(SingleSelectnFeedPopUpUiTest, NoOptionsOrAFailureShowAPageWhoseButtonAsksAgainWithTheSearchText)
{
    const struct {
        const char *what;
        Reply reply;
        QString title;
    } cases[] = {
        {"no options", Reply::json(R"({"options":[]})"), Bundle::localized(u"nonFeed"_qs)},
        {"not an object", Reply::json("true"), Bundle::localized(u"nonFeed"_qs)},
        {"site failure", Reply::empty(500), Bundle::localized(u"internalServerError"_qs)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        site.clearScripts();
        site.script("POST", kOptionsPath, c.reply, 1);
        SingleSelectnFeedPopUp *popUp = open(fieldData("SELECT"));
        platform::EmptyStatePage *page = platform::EmptyStatePage::of(popUp->tableView());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
        EXPECT_EQ(page->title(), c.title);
        EXPECT_FALSE(popUp->activityIndicatorView()->isAnimating());

        // The site answers now: the button asks with what the search field holds.
        site.script("POST", kOptionsPath, Reply::json(R"({"options":[{"id":"A","values":["Alpha"]}]})"), 1);
        search(popUp, u"al"_qs);
        ASSERT_TRUE(UiDriver::click(page->button()));
        ASSERT_TRUE(settle(popUp));
        const auto sent = site.requestsTo(kOptionsPath);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(parsed(sent[1].body)["userInput"], Json("al"));
        EXPECT_EQ(shownTexts(popUp), QStringList{u"Alpha"_qs});
        EXPECT_FALSE(platform::EmptyStatePage::of(popUp->tableView())) << "the page is gone with the options";
        navigation->popViewController(false);
    }
}

TEST_F(SingleSelectnFeedPopUpUiTest, OnACloudSiteItAsksTheServiceWithTheTokenAndKeepsTheChoiceItWasHanded)
{
    storeSite(cloudUrl());
    services->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                             toQString(cloudSite().url() + testsite::AddonServiceRoutes::kDataFeedServicePath));
    const std::string path = std::string(testsite::AddonServiceRoutes::kDataFeedServicePath)
                             + "/api/items-options/v2/portal/f3";
    cloudSite().script("GET", path,
                       Reply::json(R"({"options":[{"id":"a1","label":"<i>One</i>","isNoResultTemplate":false},)"
                                   R"({"id":"x","label":"None found","isNoResultTemplate":true},)"
                                   R"({"id":"y","label":"Unmarked"},{"id":"b2","label":"Two","isNoResultTemplate":false}]})"));
    Json json = parsed(R"({"fieldId":"f3","projectId":"10001","requestTypeId":"7","nFeedData":{"jwtToken":"JWT t0k",)"
                       R"("widgetConfiguration":{"widgetType":"SELECT"},"dependenciesResult":{"itemDependencies":["f1","f2"]},)"
                       R"("nFeedFieldsValues":{"f1":["a","b"],"f2":[]}}})");
    NFeedSelectDataHolder kept;
    kept.id = QStringLiteral("b2");
    SingleSelectnFeedPopUp *popUp = open(json, {}, kept);
    const auto sent = cloudSite().requestsTo(path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, path + "?projectId=10001&ticketTypeId=7&parentIds=f1&f1=a");
    EXPECT_EQ(sent[0].header("authorization"), "JWT t0k");
    EXPECT_EQ(shownTexts(popUp), (QStringList{u"One"_qs, u"Two"_qs})) << "every cloud label is rendered";
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, true}));
    search(popUp, u"one"_qs);
    EXPECT_EQ(cloudSite().requestsTo(path).size(), 1u) << "the search never reaches the service";
}

// An add-on's option text is outside text: a press on its link hands only web, mail and
// telephone addresses to the desktop, through the app's one way there.
TEST_F(SingleSelectnFeedPopUpUiTest, AnOptionsLinkOpensOnlyAWebMailOrTelephoneAddress)
{
    DesktopSchemes desktop;
    QList<QUrl> handedOn;
    WebviewController::setDesktopOpener([&](const QUrl &url) {
        handedOn.append(url);
        return true;
    });
    const struct {
        const char *link;
        bool opens;
    } cases[] = {
        {"https://example.com/kb/1", true}, {"http://example.com/kb/2", true}, {"mailto:desk@example.com", true},
        {"tel:+4712345678", true},          {"file:///etc/passwd", false},     {"smb://fileserver/share", false},
        {"x-custom:run", false},            {"https:///no-host", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        handedOn.clear();
        desktop.opened.clear();
        site.script("POST", kOptionsPath,
                    Reply::json(std::string(R"({"options":[{"id":"A","values":["<a href=\")") + c.link
                                + R"(\">Manual</a> for the printer"]}]})"),
                    1);
        // A list of radio marks shows its options' markup, links included.
        SingleSelectnFeedPopUp *popUp = open(fieldData("RADIO"));
        NFeedTextViewTableViewCell *row = cell(popUp, 0);
        ASSERT_NE(row, nullptr);
        QLabel *label = row->textView();
        // The link is the first word of the text.
        const QPoint at(label->contentsMargins().left() + 6, label->height() / 2);
        // From beside the text onto the link, as a pointer comes to it.
        QTest::mouseMove(label, QPoint(label->width() - 2, label->height() - 2));
        QTest::mouseMove(label, at);
        QTest::mousePress(label, Qt::LeftButton, {}, at);
        QTest::mouseRelease(label, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(handedOn, c.opens ? QList<QUrl>{QUrl(QString::fromUtf8(c.link))} : QList<QUrl>{});
        EXPECT_TRUE(desktop.opened.isEmpty()) << "handed to the desktop without the check";
        EXPECT_TRUE(handed.isEmpty()) << "a press on the link chooses nothing";
        navigation->popViewController(false);
        QCoreApplication::processEvents();
    }
    WebviewController::setDesktopOpener({});
}

} // namespace

#include "SingleSelectnFeedPopUpUiTest.moc"
