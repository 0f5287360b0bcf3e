/*
 * Feeds the home tab scripted theming and branding answers and checks the rows, the header and the
 * pages that open. Small builders assemble the answers as JSON text, load() hands them to the tab,
 * and the tests then read its row list or header labels. A theming answer must first apply to the
 * user at all; then groups are filtered and their modules become rows, or the structure's items do
 * when there is no layout. Many tests load several times on one screen, so state left by an
 * earlier load, such as a held portal name, can matter.
 */
#include "ThemedPortalsTest.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/RefreshControl.h"
#include "portals/PortalWebItem.h"
#include "portals/RequestList.h"
#include "ui/ExpandableLabel.h"

#include <QPushButton>

namespace {

using testsite::Reply;
using namespace Qt::StringLiterals;

// The theming add-on's layouts and structures as rows of the home tab.
class HelpCenterThemingUiTest : public ThemedPortalsTest {
protected:
    // A theming answer for the site "global" whose only structure has this layout.
    static std::string themed(const std::string &layout, const std::string &userGroups = R"(["Staff"])",
                              bool activated = false, bool admin = true,
                              const std::string &children = R"([{"itemType":"JSD","dataId":1,"name":"IT desk"}])")
    {
        // layout, userGroups and children are pasted in as raw JSON, so each must be valid by
        // itself. By default the theming is not activated but the user administers it, which is
        // enough for the layout to be used; with both false the portals of the models are listed
        // instead.
        return R"({"globalJsdThemingActivated":)" + std::string(activated ? "true" : "false") + R"(,"isAdmin":)"
               + (admin ? "true" : "false") + R"(,"sites":[{"key":"global","name":"Help"}],"structures":[{"name":"Help",)"
               + R"("layout":)" + layout + R"(,"children":)" + children + R"(}],"user":{"userGroups":)" + userGroups + "}}";
    }

    static std::string group(const std::string &modules, const std::string &extra = {})
    {
        // modules is a JSON array and becomes the group's only section. extra holds further
        // members of the group without a leading comma, for example "requireAuth":true; left
        // empty, no comma is written either.
        return R"({"sections":[{"modules":)" + modules + "}]" + (extra.empty() ? "" : "," + extra) + "}";
    }

    // The title goes in unescaped, so it must not contain quotes or backslashes.
    static std::string highlight(const std::string &title) { return R"({"type":"navhighlight","parameters":{"title":")" + title + R"("}})"; }

    QStringList rowTypes() const
    {
        QStringList types;
        for (const PortalDataHolder &row : portals->portalArrayDataHolder)
            types.append(row.type.value_or(u"<none>"_s));
        return types;
    }
};

TEST_F(HelpCenterThemingUiTest, TheThemingChoiceAndTheUserGroupFilter)
{
    signIn();
    const std::string card = R"([{"requireAuth":true,"userGroups":["Staff"],"sections":[{"modules":[{"type":"navhighlight",)"
                             R"("parameters":{"primary-text":"Card","card-item-0-bg-image":"/bg.png","href":"https://x"}}]}]}])";
    const std::string layout = R"({"groups":)" + card + "}";

    // Not activated, but the user administers the theme: the theming list. The group asks
    // for "Staff"; "staff" differs in case only and is not it.
    load(themed(layout, R"(["staff"])"));
    EXPECT_TRUE(portals->portalArrayDataHolder.isEmpty()) << rowNames().join(u'|').toStdString();

    // The spelling of the user's group is all that changed since the load before, so the row that
    // appears now is due to the exact match with "Staff".
    load(themed(layout, R"(["Staff"])"));
    ASSERT_EQ(portals->portalArrayDataHolder.size(), 1);
    const PortalDataHolder &row = portals->portalArrayDataHolder.first();
    EXPECT_EQ(row.type, u"navhighlight"_s);
    EXPECT_EQ(row.projectName, u"Card"_s);
    // The image was named by a path and gets the server address in front, while the link, already
    // a full address, stays as it was.
    EXPECT_EQ(row.logoUrl, serverUrl() + u"/bg.png"_s);
    EXPECT_EQ(row.link, u"https://x"_s);
    // The two ids differ on purpose: portalId is an empty text, projectId has no value at all.
    EXPECT_EQ(row.portalId, QString());
    EXPECT_EQ(row.projectId, std::nullopt);
    EXPECT_EQ(rowNames(), QStringList{u"Card"_s});
    // A card is no portal: nothing opens by itself.
    QTest::qWait(20);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);

    // Neither activated nor an administrator on the site "global": the models' portals,
    // although a layout is there.
    load(themed(layout, R"(["Staff"])", false, false));
    EXPECT_EQ(rowNames(), (QStringList{u"Human Resources"_s, u"IT Support"_s, u"Facilities and Workplace Services"_s}));
}

// Modules are taken in order within a section. A highlight adds a card and "portals" lists the
// structure, and both let the section go on. "navcards" lists the structure once per layout and
// ends its section, as does a module of another kind or one whose type is no text. Ending a
// section drops only the modules behind it; the next section is read as usual.
TEST_F(HelpCenterThemingUiTest, LayoutModulesBuildRowsInLayoutOrder)
{
    signIn();
    struct Case {
        const char *what;
        std::string groups;
        QStringList rows;
    };
    const std::string navcards = R"({"type":"navcards"})";
    // In the navigation case the first "navcards" gives "IT desk" and drops "Lost", the second
    // gives nothing, and "After" follows from the third group. A group is restricted only if
    // requireAuth is true and userGroups is not empty. The user is in "Staff" here, so the list
    // [7] matches nothing and hides its group.
    const std::vector<Case> cases = {
        {"another kind ends its section", "[" + group("[{\"type\":\"search\"}," + highlight("Lost") + "]") + "," + group("[" + highlight("Next") + "]") + "]",
         {u"Next"_s}},
        {"a type that is no text ends its section", "[" + group("[{\"type\":7}," + highlight("Lost") + "]") + "]", {}},
        {"only the first navigation module lists the structure",
         "[" + group("[" + navcards + "," + highlight("Lost") + "]") + "," + group("[" + navcards + "]") + "," + group("[" + highlight("After") + "]") + "]",
         {u"IT desk"_s, u"After"_s}},
        {"structure rows then the card", "[" + group("[{\"type\":\"portals\"}," + highlight("Card") + "]") + "]",
         {u"IT desk"_s, u"Card"_s}},
        {"two portal modules list twice", "[" + group("[{\"type\":\"portals\"},{\"type\":\"portals\"}]") + "]",
         {u"IT desk"_s, u"IT desk"_s}},
        {"restricted without names, unrestricted with names: both shown",
         "[" + group("[" + highlight("A") + "]", R"("requireAuth":true,"userGroups":[])") + ","
             + group("[" + highlight("B") + "]", R"("requireAuth":false,"userGroups":["Nobody"])") + "]",
         {u"A"_s, u"B"_s}},
        {"names of other types still restrict", "[" + group("[" + highlight("Hidden") + "]", R"("requireAuth":true,"userGroups":[7])") + "]",
         {}},
        {"no groups", "[]", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A load replaces the rows of the one before, so the cases need no reset between them; the
        // ones that expect no rows would show leftovers.
        load(themed(R"({"groups":)" + c.groups + "}"));
        EXPECT_EQ(rowNames(), c.rows);
    }
}

// The name is taken from primary-text, then action-text, then title; the link from href, then
// card-item-0-href; the logo from image, then card-item-0-bg-image. A value that is no text counts
// as absent and the next parameter is tried.
TEST_F(HelpCenterThemingUiTest, HighlightCardsTakeTheirParametersInOrderOfPreference)
{
    signIn();
    struct Case {
        const char *what;
        std::string parameters;
        std::optional<QString> name, link, logo;
    };
    const QString site = serverUrl();
    const std::vector<Case> cases = {
        {"first choices", R"({"href":"https://a","card-item-0-href":"https://b","primary-text":"P","action-text":"A","title":"T","image":"https://i/1.png","card-item-0-bg-image":"/bg"})",
         u"P"_s, u"https://a"_s, u"https://i/1.png"_s},
        {"second choices", R"({"href":7,"card-item-0-href":"https://b","action-text":"A","title":"T","card-item-0-bg-image":"/bg"})",
         u"A"_s, u"https://b"_s, site + u"/bg"_s},
        {"nothing usable", R"({"title":["T"]})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(themed(R"({"groups":[)" + group(R"([{"type":"navhighlight","parameters":)" + c.parameters + "}]") + "]}"));
        // A card without a usable parameter is still a row, only with name, link and logo unset.
        ASSERT_EQ(portals->portalArrayDataHolder.size(), 1);
        const PortalDataHolder &row = portals->portalArrayDataHolder.first();
        EXPECT_EQ(row.projectName, c.name);
        EXPECT_EQ(row.link, c.link);
        EXPECT_EQ(row.logoUrl, c.logo);
    }
}

// The "requesttypes" module adds no row: it presents the request list for the desk named in
// service-desk-id and ends its section. So "Skipped" is lost with that section, while "Kept" in
// the next one becomes the only row.
TEST_F(HelpCenterThemingUiTest, ARequestTypesModuleSlidesInThatServiceDeskAndLaterSectionsStillCount)
{
    signIn();
    load(themed(R"({"groups":[{"sections":[{"modules":[{"type":"requesttypes","parameters":{"service-desk-id":"4"}},)"
                R"({"type":"navhighlight","parameters":{"title":"Skipped"}}]},{"modules":[{"type":"navhighlight","parameters":{"title":"Kept"}}]}]}]})"));
    EXPECT_EQ(rowNames(), QStringList{u"Kept"_s});
    auto *stack = qobject_cast<platform::NavigationController *>(navigation()->presentedViewController());
    ASSERT_NE(stack, nullptr);
    // The list is presented inside a navigation controller of its own and is its first entry.
    // value(0) gives null for an empty stack, which the check below reports.
    auto *list = qobject_cast<RequestList *>(stack->viewControllers().value(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->portalId, u"4"_s);
    EXPECT_EQ(stack->activePresentationStyle(), platform::ViewController::ModalPresentationStyle::SlideIn);
    // The tab itself stays: it is the root of its stack.
    services->clock().advance(100);
    // Gives work set off by the clock step its turn, so that a late change to the tab's own stack
    // would be seen.
    QTest::qWait(20);
    EXPECT_EQ(navigation()->topViewController(), portals);

    // A refresh while the request types are still up does not stack a second copy.
    load(themed(R"({"groups":[{"sections":[{"modules":[{"type":"requesttypes"}]}]}]})"));
    // Compared by pointer, because a second list put up in its place would look the same.
    EXPECT_EQ(navigation()->presentedViewController(), stack);
}

// The kind comes from itemType and, where that is absent, from type: "Outside" has both and
// becomes a LINK, "Hardware" has only SECTION and keeps it. JIRA items become LINK rows as well.
// "Nothing" has neither and is dropped, so six items give five rows.
TEST_F(HelpCenterThemingUiTest, StructureItemsBecomeRowsByKind)
{
    signIn();
    const std::string children = R"([
        {"itemType":"JSD","dataId":1,"name":"IT desk"},
        {"itemType":"JSD","name":"No id"},
        {"itemType":"JIRA","key":"kb","name":"Knowledge"},
        {"itemType":"LINK","type":"SECTION","name":"Outside","url":"https://example.com/x"},
        {"type":"SECTION","name":"Hardware","url":"/plugins/servlet/desk/category/hw"},
        {"name":"Nothing"}])";
    // Without a layout the structure itself is listed.
    load(R"({"globalJsdThemingActivated":true,"sites":[],"structures":[{"name":"Help","children":)" + children + "}]}");
    EXPECT_EQ(rowNames(), (QStringList{u"IT desk"_s, u"No id"_s, u"Knowledge"_s, u"Outside"_s, u"Hardware"_s}));
    // This is a reference to the tab's own list, not a copy. After the second load below the same
    // name shows the new, empty content.
    const QList<PortalDataHolder> &rows = portals->portalArrayDataHolder;
    ASSERT_EQ(rows.size(), 5);
    const QString site = serverUrl();
    EXPECT_EQ(rows[0].type, u"JSD"_s);
    EXPECT_EQ(rows[0].portalId, u"1"_s);
    EXPECT_EQ(rows[0].projectKey, std::nullopt);
    // The logo comes from the models' portal of the same id.
    EXPECT_EQ(rows[0].logoUrl, site + u"/servicedesk/customer/portal/1/logo"_s);
    // An item without a dataId gets the portal id "0" and still keeps its row.
    EXPECT_EQ(rows[1].portalId, u"0"_s);
    EXPECT_EQ(rows[2].type, u"LINK"_s);
    EXPECT_EQ(rows[2].portalId, u"kb"_s);
    // This item has a key but no url, so its link is the bare server address.
    EXPECT_EQ(rows[2].link, site);
    // The row that leads to the site carries a script, while the one to a page elsewhere, checked
    // further down, has none. The first half of the condition guards the access to the optional.
    EXPECT_TRUE(rows[2].jsString && rows[2].jsString->contains(u"rw_footer"_s));
    EXPECT_EQ(rows[3].type, u"LINK"_s);
    EXPECT_EQ(rows[3].link, u"https://example.com/x"_s);
    EXPECT_EQ(rows[3].jsString, std::nullopt);
    EXPECT_EQ(rows[4].type, u"SECTION"_s);
    EXPECT_EQ(rows[4].link, site + u"/plugins/servlet/desk/category/hw"_s);

    // An empty structure shows the page without portals.
    load(R"({"globalJsdThemingActivated":true,"structures":[{"name":"Help","children":[]}]})");
    EXPECT_TRUE(rows.isEmpty());
    platform::EmptyStatePage *page = platform::EmptyStatePage::of(portals->tableViewList);
    ASSERT_NE(page, nullptr);
    // The page may become visible some turns after the rows are gone, so its visibility is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
}

// A link of the help centre to a page elsewhere goes to the desktop's browser and nothing
// slides in over the tab; a page of the site opens in the app.
TEST_F(HelpCenterThemingUiTest, ALinkElsewhereOpensInTheBrowserAndShowsNoEmptyPage)
{
    // Qt WebEngine reads this variable when it starts, so it has to be set before the first web
    // page is created. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QList<QUrl> desktop;
    // Collects the addresses instead of passing them to the desktop and returns true, as if the
    // browser had opened them. The function refers to the local list, and the last line of the
    // test takes it out again.
    PortalWebItem::setDesktopOpener([&](const QUrl &url) {
        desktop.append(url);
        return true;
    });
    signIn();
    load(R"({"globalJsdThemingActivated":true,"sites":[],"structures":[{"name":"Help","children":[)"
         R"({"itemType":"LINK","name":"Outside","url":"https://example.com/x"},)"
         R"({"itemType":"JIRA","key":"kb","name":"Knowledge","url":"/kb"}]}]})");
    ASSERT_EQ(rowNames(), (QStringList{u"Outside"_s, u"Knowledge"_s}));

    ASSERT_TRUE(UiDriver::click(UiDriver::findByText(window.get(), u"Outside"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.isEmpty(); }, 5000));
    EXPECT_EQ(desktop, QList<QUrl>{QUrl(u"https://example.com/x"_s)});
    // That nothing appears cannot be waited for as an event, so a page gets 50 ms in which it
    // would have slid in.
    QTest::qWait(50);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr) << "no blank page over the tab";

    // Emptied so that the check after the second tap speaks of that tap alone.
    desktop.clear();
    ASSERT_TRUE(UiDriver::click(UiDriver::findByText(window.get(), u"Knowledge"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation()->presentedViewController() != nullptr; }, 5000));
    auto *page = qobject_cast<platform::NavigationController *>(navigation()->presentedViewController());
    ASSERT_NE(page, nullptr);
    auto *item = qobject_cast<PortalWebItem *>(page->topViewController());
    ASSERT_NE(item, nullptr);
    // The item's "/kb" was completed with the server address, and the page opened in the app
    // instead of going to the collected desktop addresses.
    EXPECT_EQ(item->url(), QUrl(serverUrl() + u"/kb"_s));
    EXPECT_TRUE(desktop.isEmpty());
    PortalWebItem::setDesktopOpener({});
}

// A card of a themed layout may name a page of the site by its path: it opens that page of
// the site, not an empty one.
TEST_F(HelpCenterThemingUiTest, ACardNamingASitePathOpensThatPageOfTheSite)
{
    // Set here too, since a test can be run alone, without the one above.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    signIn();
    const std::string card = R"([{"sections":[{"modules":[{"type":"navhighlight",)"
                             R"("parameters":{"primary-text":"Article","href":"/servicedesk/customer/kb/view/5"}}]}]}])";
    // Here the theming is activated, whereas the first test gets its layout only through the
    // user's administrator flag.
    load(themed(R"({"groups":)" + card + "}", R"(["Staff"])", true));
    ASSERT_EQ(rowNames(), QStringList{u"Article"_s});
    ASSERT_TRUE(UiDriver::click(UiDriver::findByText(window.get(), u"Article"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation()->presentedViewController() != nullptr; }, 5000));
    auto *page = qobject_cast<platform::NavigationController *>(navigation()->presentedViewController());
    ASSERT_NE(page, nullptr);
    auto *item = qobject_cast<PortalWebItem *>(page->topViewController());
    ASSERT_NE(item, nullptr);
    // The href is only a path, which a web page cannot load by itself, so the address must have
    // the server in front.
    EXPECT_EQ(item->url(), QUrl(serverUrl() + u"/servicedesk/customer/kb/view/5"_s));
}

// ---- Header and branding ----------------------------------------------------------------

class HelpCenterBrandingUiTest : public HelpCenterThemingUiTest {
protected:
    // Builds the models' answer with two portals. branding is raw JSON, so the text "null" stands
    // for an answer that has the member but no branding in it.
    static std::string models(const std::string &branding)
    {
        return R"({"portals":[{"id":"1","name":"IT"},{"id":"2","name":"HR"}],"user":{},"helpCenterBranding":)" + branding + "}";
    }
    QString title() const { return portals->helpCenterTitleLabel->text(); }
    // Asked from the tab and not from the label, since a collapsed label shows a cut text that
    // ends in the link to read more.
    QString description() const { return portals->helpCenterDescription(); }
};

TEST_F(HelpCenterBrandingUiTest, TheHeaderFollowsTheBrandingRules)
{
    signIn();
    // A message in place of theming data, so the header depends on the branding alone.
    const std::string noTheme = R"({"message":"no add-on"})";
    struct Case {
        const char *what;
        std::string theme;
        std::string branding;
        QString title;
        QString description;
    };
    // Contains a placeholder that arg() fills with the name. Without a known name a separate text
    // is expected, not this one with a gap.
    const QString welcome = text("welcomeMessage");
    // The order of the cases matters, as they run on one screen. The first and third send the same
    // branding, yet the third shows "IT Help" because the second left that name behind. A null
    // branding then brings back the default title although a name was held.
    const std::vector<Case> cases = {
        // An empty name with nothing held before: the name is unknown, the title goes with it.
        {"empty name, nothing held", noTheme, R"({"sharedPortalName":"","helpCenterTitle":"We help"})", text("helpCenter"),
         text("welcomeMessageNoName")},
        {"name and title", noTheme, R"({"sharedPortalName":"IT Help","helpCenterTitle":"We help"})", u"IT Help"_s,
         u"We help"_s},
        // An empty name leaves the held one; the title belongs to another name then.
        {"empty name keeps the held one", noTheme, R"({"sharedPortalName":"","helpCenterTitle":"We help"})", u"IT Help"_s,
         welcome.arg(u"IT Help"_s)},
        {"no branding", noTheme, "null", text("helpCenter"), text("welcomeMessageNoName")},
        {"an empty title is none", noTheme, R"({"sharedPortalName":"IT Help","helpCenterTitle":""})", u"IT Help"_s,
         welcome.arg(u"IT Help"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(c.theme, models(c.branding));
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(description(), c.description);
        EXPECT_TRUE(portals->helpCenterDescriptionLabel->isVisible());
    }
}

// The stored site name "People" beats "IT Help" from the branding. The branding's "We help"
// belongs to that other name, so it is not shown either and the description is the welcome text
// with "People" in it.
TEST_F(HelpCenterBrandingUiTest, TheChosenThemingSitesNameWinsAndHidesTheBrandingsTitle)
{
    services->defaults().setString(u"refinedThemeSiteSelected"_s, u"global"_s);
    services->defaults().setString(u"refinedThemeSiteSelectedName"_s, u"People"_s);
    signIn();
    const std::string theme = R"({"globalJsdThemingActivated":true,"structures":[{"name":"People","children":[]}]})";
    const std::string branding = models(R"({"sharedPortalName":"IT Help","helpCenterTitle":"We help"})");
    // The second round starts with what the first one left behind, and the header must come out
    // the same.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        load(theme, branding);
        EXPECT_EQ(title(), u"People"_s);
        EXPECT_EQ(description(), text("welcomeMessage").arg(u"People"_s));
    }
}

TEST_F(HelpCenterBrandingUiTest, TheSiteSwitchShowsOnlyWithTwoSites)
{
    signIn();
    // One site leaves nothing to switch to, so the button is hidden; the next load differs only by
    // a second site, "hr", and brings it up.
    load(R"({"globalJsdThemingActivated":true,"sites":[{"key":"global","name":"Help"}],"structures":[{"name":"Help","children":[]}]})");
    EXPECT_FALSE(portals->helpCenterButton->isVisible());
    load(R"({"globalJsdThemingActivated":true,"sites":[{"key":"global","name":"Help"},{"key":"hr","name":"HR"}],"structures":[{"name":"Help","children":[]}]})");
    EXPECT_TRUE(portals->helpCenterButton->isVisible());
    // The button's text ends in a blank, which belongs to the comparison.
    EXPECT_EQ(portals->helpCenterButton->text(), text("switchSite") + u" "_s);
}

TEST_F(HelpCenterBrandingUiTest, ALongDescriptionIsCutToThreeLinesAndOpensWithReadMore)
{
    signIn();
    // Long enough to need more than three lines at the header's width; a shorter text would not be
    // cut and would offer no link.
    const std::string longTitle = "Find answers, order hardware and software, report problems and follow every request "
                                  "you raised with any of our teams, from facilities to finance, all in one place.";
    load(R"({"message":"no add-on"})", models(R"({"sharedPortalName":"IT Help","helpCenterTitle":")" + longTitle + R"("})"));
    ExpandableLabel *label = portals->helpCenterDescriptionLabel;
    // Cut at the width the header gives it, once laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->visibleLineCount() == 3; })) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(text("readMore")));
    // The picture is for looking at; no check in this test depends on it.
    UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + u"/../components/portals-header-collapsed.png"_s);
    // Read before the tap, because the label's height after opening is compared with it.
    const int collapsedHeight = label->height();
    // The range is optional and is dereferenced on the next line, so the test stops here if the
    // label offers no link.
    ASSERT_TRUE(label->collapsedLinkTextRange());
    // The link covers only part of the label, so the tap goes to the middle of the link's own
    // rectangle; a tap elsewhere on the label need not hit it.
    const QRectF link = label->rectForRange(*label->collapsedLinkTextRange());
    ASSERT_TRUE(UiDriver::click(label, link.center().toPoint()));
    EXPECT_FALSE(label->collapsed());
    // The whole title has to be there from its first character; comparing only the start leaves
    // room for more text behind it.
    EXPECT_TRUE(label->text().startsWith(QString::fromStdString(longTitle)));
    // The header grows with the text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->height() > collapsedHeight; }));
    UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + u"/../components/portals-header-expanded.png"_s);
}

} // namespace
