/*
 * Runs a request's details screen against fake server and cloud sites and checks the SLA rows it
 * puts into its details tab. Some tests open the screen without a portal and hand the row, section
 * or panel methods JSON directly; others let a whole load run and compare the resulting rows and
 * the calls the fake site received. SlaDetails takes the place of the real screen and records the
 * steps that follow the SLA work, while DetailsSlaTest turns the tab's widgets into short strings
 * that can be compared. The last tests overlap two loads, where the older load's late answers must
 * add no rows of their own.
 */
#include "DetailsScreenFixture.h"

#include "details/Details.h"
#include "details/SlaView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Color.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PaddingLabel.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewLayer.h"

#include <QAccessible>
#include <QDir>
#include <QScrollArea>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;
using namespace Qt::StringLiterals;

// Takes a QString so that literals filled in with arg() can be parsed as they are.
Json detailsSlaParse(const QString &text) { return Json::parse(text.toUtf8()); }

// Both paths begin with /forms-service because SetUp() and useCloud() set formsCloudServiceURL to
// that prefix on a fake site. They are used to script or hold answers as well as to count calls,
// so they must match the requested path exactly.
const std::string kDetailsSlaPanelData = "/forms-service/customer-portal/request-details-right-panel-data";
const std::string kDetailsSlaFormsConfig = "/forms-service/request-details/project/10000/requestType/25/dynamic-forms-config";
// This key must match whole: the same key with "-old" behind it starts no calls.
const QString kExtenderKey = u"com.atlassian.plugins.atlassian-connect-plugin:com.intenso.jira.plugins.zav-izizavur__"
                             u"customer-portal-request-view-detail-panel"_s;
// Matched more loosely than the extender's key: a panel key that merely contains this one, such as
// "v2:" followed by it, still counts as the data feed's.
const QString kDataFeedKey =
    u"com.atlassian.plugins.atlassian-connect-plugin:com.valiantys.jira.plugins.SQLFeed__connect-request-view-panel"_s;
// The server site's SLA panel; with an "x" appended to the key the panel is passed over, even if
// its element and JSON are in order.
const QString kSlaPanelKey = u"com.intenso.jira.plugins.zav-izizavur:sla-on-request-panel"_s;

// The screen with the add-on hooks of the next steps recorded instead of run.
class SlaDetails : public Details {
public:
    using Details::loadExtenderPanels;
    using Details::loadSlaPanel;
    // Page addresses in the order the screen handed them over. The list grows over the screen's
    // whole life, so a test with several cases on one screen clears it before each case.
    QStringList dataFeedPages;
    // Gets one entry for each configuration answer the screen acted on, so its size also tells
    // whether an overtaken load's answer was dropped.
    QList<Json> extenderConfigurations;
    // The bare token, "abc" in the sample, without the "JWT " that precedes it in the
    // authorization header.
    QStringList extenderTokens;

protected:
    // Does nothing, so no transition interferes while the tests count rows and requests.
    void openTransition() override {}
    // Adds no rows, which keeps attachments out of the row order that layout() reports.
    void addAttachmentsSection(const Json &) override {}
    // Has to end the chain itself, because it replaces the step that would have gone on with the
    // load. If it did not, addOnsLoading() would stay true and the waits on it, load() among them,
    // would run out after 10 seconds.
    void loadDataFeedValues(const LoadTicket &load, const QString &pageURL) override
    {
        dataFeedPages << pageURL;
        endPanelChain(load);
    }
    // Leaves the load alone, unlike loadDataFeedValues(), and just keeps what it was given.
    void loadExtenderFields(const LoadTicket &, const Json &configuration, const QString &token, const QString &,
                            const QString &) override
    {
        extenderConfigurations << configuration;
        extenderTokens << token;
    }
};

// Binds the fixture to SlaDetails, so show() and load() return the recording screen, and adds
// helpers that read rows by what they display.
class DetailsSlaTest : public DetailsScreenFixture<SlaDetails> {
protected:
    // The server site gets a forms service address on itself, so that a stray add-on call from a
    // server request would land in site's own request list, where the tests check that there is
    // none.
    void SetUp() override
    {
        DetailsScreenFixture::SetUp();
        services->settings().set(u"formsCloudServiceURL"_s, toQString(site.url()) + u"/forms-service"_s);
    }

    // What each row of the details tab is: "SLA" for a title, the SLA's name for its rows,
    // "-" for the separator, "." for anything else.
    static QStringList layout(Details *details)
    {
        QStringList shown;
        for (QWidget *row : details->detailStackView->arrangedSubviews()) {
            // Any PaddingLabel reports its own text, so a title other than the SLA one would
            // appear by that text and not as a dot.
            if (auto *title = qobject_cast<platform::PaddingLabel *>(row))
                shown << title->text();
            else if (auto *sla = qobject_cast<SlaView *>(row))
                shown << sla->slaName()->text();
            else if (row->objectName() == u"separator"_s)
                shown << u"-"_s;
            else
                shown << u"."_s;
        }
        return shown;
    }

    // Keeps the order of the stack, so first() is the topmost SLA row and last() the lowest.
    static QList<SlaView *> slaRows(Details *details)
    {
        QList<SlaView *> rows;
        for (QWidget *row : details->detailStackView->arrangedSubviews())
            if (auto *sla = qobject_cast<SlaView *>(row))
                rows << sla;
        return rows;
    }

    // Stands in for the header: summary, the approval row when asked, status, then a row below.
    static void header(Details *details, bool approvalRow)
    {
        // Emptying the stack first lets a test call this again for each case on the same screen.
        details->detailStackView->removeAllArrangedSubviews();
        const int count = approvalRow ? 4 : 3;
        for (int i = 0; i < count; ++i)
            details->detailStackView->addArrangedSubview(new QWidget);
    }

    // Gives the first of the four named colours that equals the one passed, then "white", and
    // otherwise upper-case hex such as "#36C46B", so a failed comparison prints something
    // readable.
    static QString colourName(const QColor &colour)
    {
        for (const QString &name : {u"MainColor"_s, u"SlaPauseBackground"_s, u"Sla30MinutebeforeBreachingBack"_s,
                                    u"SlaBreachedBack"_s})
            if (platform::NamedColors::color(name) == colour)
                return name;
        return colour == QColor(Qt::white) ? u"white"_s : colour.name(QColor::HexRgb).toUpper();
    }

    // Reads the palette's Window colour, which a widget can carry without painting it; whether it
    // is painted is a matter of autoFillBackground.
    static QString background(QWidget *view) { return colourName(view->palette().color(QPalette::Window)); }

    // The state picture the row shows, by what it looks like.
    static QString stateImage(SlaView *row)
    {
        // The row has no state to ask for, so its pixmap is compared pixel by pixel with freshly
        // drawn candidates. Images of different sizes are never equal, so the candidates must be
        // drawn at the row's own 20 by 20 and in its tints; a picture that matches none comes back
        // as "other", and a missing one as "none".
        const QImage shown = row->slaImage()->pixmap().toImage();
        if (shown.isNull())
            return u"none"_s;
        const QSize size(20, 20);
        const struct {
            QString name;
            QPixmap look;
        } candidates[] = {
            {u"paused"_s, platform::IconGlyphs::pixmap(u"sla-paused"_s, size, Qt::white)},
            {u"clock"_s, platform::Images::pixmap(u"clock"_s, size)},
            {u"met"_s, platform::IconGlyphs::pixmap(u"met"_s, size, platform::Color::fromHexString(u"36C46B"_s, 1))},
            {u"breached"_s,
             platform::IconGlyphs::pixmap(u"breached"_s, size, platform::NamedColors::color(u"SlaBreachedBack"_s))},
        };
        for (const auto &candidate : candidates)
            if (candidate.look.toImage() == shown)
                return candidate.name;
        return u"other"_s;
    }

    // An SLA panel of a server site whose element holds json.
    static Json serverModels(const QString &json)
    {
        Json panel = Json::object();
        panel.set("key", Json(kSlaPanelKey));
        // The JSON is the element's text, so its quotes and angle brackets are escaped: {"name" is
        // stored as {&quot;name&quot; and has to be unescaped before it can be parsed.
        panel.set("html", Json(u"<div><div id=\"zav-izizavur-sla-panel\">"_s + json.toHtmlEscaped() + u"</div></div>"_s));
        Json fragments = Json::object();
        fragments.set("optionPanels", Json::array().append(panel));
        return Json::object().set("portalWebFragments", fragments);
    }
};

// An SLA cycle with times in milliseconds. The friendly texts stay "2h" and "30m" whatever the
// numbers are, so a label cannot be mistaken for something computed from them. Further members go
// into more, which must start with its own comma because it is placed right before the closing
// brace.
QString cycle(qint64 goal, qint64 elapsed, const QString &more = QString())
{
    return u"{\"goalDuration\":{\"millis\":%1,\"friendly\":\"2h\"},\"elapsedTime\":{\"millis\":%2},"
           u"\"remainingTime\":{\"friendly\":\"30m\"}%3}"_s.arg(goal).arg(elapsed).arg(more);
}

// Covers three things about a running cycle: whether it gets a row at all, which background the
// remaining time gives it, and which picture its clock state gives it.
TEST_F(DetailsSlaTest, ARunningCycleIsColouredByTheTimeLeftAndPicturedByItsClock)
{
    SlaDetails *details = show();
    struct Case {
        const char *what;
        QString cycle;
        int rows;
        QString background;
        QString image;
    };
    // Says the hours are running, since a cycle with neither this nor "paused":true would get no
    // row and its colour could not be checked.
    const QString clock = u",\"withinCalendarHours\":true"_s;
    // Time left is goal minus elapsed. 7,200,000 - 5,400,000 leaves 1,800,000 ms, still
    // SlaPauseBackground; one millisecond less gives the warning colour. 3,600,000 left is
    // SlaPauseBackground too, one more gives MainColor. The large pair leaves 1,000,000, hence the
    // warning. A breach given as a boolean overrides the time. The paused picture needs
    // "paused":true or hours that are false, the clock needs hours that are true and no pause, and
    // with neither said there is no row.
    const std::vector<Case> cases = {
        {"exactly half an hour left", cycle(7'200'000, 5'400'000, clock), 1, u"SlaPauseBackground"_s, u"clock"_s},
        {"a millisecond under half an hour", cycle(7'200'000, 5'400'001, clock), 1,
         u"Sla30MinutebeforeBreachingBack"_s, u"clock"_s},
        {"exactly an hour left", cycle(7'200'000, 3'600'000, clock), 1, u"SlaPauseBackground"_s, u"clock"_s},
        {"a millisecond over an hour", cycle(7'200'000, 3'599'999, clock), 1, u"MainColor"_s, u"clock"_s},
        {"over its goal", cycle(7'200'000, 9'000'000, clock), 1, u"Sla30MinutebeforeBreachingBack"_s, u"clock"_s},
        {"times beyond 32 bits", cycle(10'000'000'000, 9'999'000'000, clock), 1, u"Sla30MinutebeforeBreachingBack"_s,
         u"clock"_s},
        {"no times at all count as none left", u"{\"withinCalendarHours\":true}"_s, 1,
         u"Sla30MinutebeforeBreachingBack"_s, u"clock"_s},
        {"breached", cycle(7'200'000, 0, clock + u",\"breached\":true"_s), 1, u"SlaBreachedBack"_s, u"clock"_s},
        {"breached as a text is no breach", cycle(7'200'000, 0, clock + u",\"breached\":\"true\""_s), 1,
         u"MainColor"_s, u"clock"_s},
        {"outside calendar hours", cycle(7'200'000, 0, u",\"withinCalendarHours\":false"_s), 1, u"MainColor"_s,
         u"paused"_s},
        {"outside calendar hours and running", cycle(7'200'000, 0, u",\"withinCalendarHours\":false,\"paused\":false"_s),
         1, u"MainColor"_s, u"paused"_s},
        {"paused within calendar hours", cycle(7'200'000, 0, u",\"withinCalendarHours\":true,\"paused\":true"_s), 1,
         u"MainColor"_s, u"paused"_s},
        {"running within calendar hours", cycle(7'200'000, 0, u",\"withinCalendarHours\":true,\"paused\":false"_s), 1,
         u"MainColor"_s, u"clock"_s},
        {"paused, hours not said", cycle(7'200'000, 0, u",\"paused\":true"_s), 1, u"MainColor"_s, u"paused"_s},
        {"a paused cycle near its goal keeps the warning", cycle(7'200'000, 6'000'000, u",\"paused\":true"_s), 1,
         u"Sla30MinutebeforeBreachingBack"_s, u"paused"_s},
        {"neither said", cycle(7'200'000, 0), 0, QString(), QString()},
        {"running, hours not said", cycle(7'200'000, 0, u",\"paused\":false"_s), 0, QString(), QString()},
        {"an empty cycle", u"{}"_s, 0, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's row, so that the size check and rows.first() below concern
        // this case alone.
        details->detailStackView->removeAllArrangedSubviews();
        EXPECT_EQ(details->addOngoingSlaRow(detailsSlaParse(c.cycle), u"Time to resolution"_s, 0), c.rows);
        const QList<SlaView *> rows = slaRows(details);
        ASSERT_EQ(rows.size(), c.rows);
        // Cases without a row end here, as first() must not be called on an empty list.
        if (c.rows == 0)
            continue;
        SlaView *row = rows.first();
        EXPECT_EQ(background(row->slaBackgroundView()), c.background);
        EXPECT_EQ(stateImage(row), c.image);
        EXPECT_EQ(row->slaName()->text(), u"Time to resolution"_s);
        // A cycle without a goal text still gets the "within" label, ending in a space with
        // nothing behind it, and its remaining time is empty.
        EXPECT_EQ(row->slaGoalDuration()->text(), text("within") + (c.cycle.contains(u"friendly"_s) ? u" 2h"_s : u" "_s));
        EXPECT_EQ(row->slaRemainingTime()->text(), c.cycle.contains(u"friendly"_s) ? u"30m"_s : QString());
        const bool breached = c.background == u"SlaBreachedBack"_s;
        // Of these rows just the breached one paints a box behind its remaining time, to set it
        // off from the red background; the grey box and white border are then checked too.
        EXPECT_EQ(row->slaRemainingTime()->autoFillBackground(), breached);
        if (breached) {
            EXPECT_EQ(background(row->slaRemainingTime()), u"#E3E2E2"_s);
            EXPECT_EQ(platform::ViewLayer::borderColor(row->slaBackgroundView()), std::optional<QColor>(Qt::white));
        }
    }
}

// Each completed cycle gets a row of its own, and the rows stand in the reverse of the order in
// the JSON.
TEST_F(DetailsSlaTest, CompletedCyclesAreMetInGreenOrBreachedInRedTheLastOnTop)
{
    SlaDetails *details = show();
    const QList<Json> cycles = detailsSlaParse(u"[{\"goalDuration\":{\"friendly\":\"4h\"},\"remainingTime\":{\"friendly\":\"1h\"},"
                                     u"\"breached\":false},"
                                     u"{\"goalDuration\":{\"friendly\":\"4h\"},\"remainingTime\":{\"friendly\":\"-2h\"},"
                                     u"\"breached\":true},"
                                     u"{\"breached\":\"true\"}]"_s)
                                   .elements();
    EXPECT_EQ(details->addCompletedSlaRows(cycles, u"Time to first reply"_s, 0), 3);
    const QList<SlaView *> rows = slaRows(details);
    ASSERT_EQ(rows.size(), 3);
    struct Expected {
        QString remaining;
        QString image;
        QString colour;
    };
    // Listed from top to bottom, so the first entry belongs to the third cycle. That cycle has no
    // times and "breached" as a text, which counts as met with an empty remaining time; the "-2h"
    // breach stays in the middle and the "1h" cycle ends up at the bottom.
    const Expected expected[] = {{QString(), u"met"_s, u"#36C46B"_s},
                                 {u"-2h"_s, u"breached"_s, u"SlaBreachedBack"_s},
                                 {u"1h"_s, u"met"_s, u"#36C46B"_s}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->slaName()->text(), u"Time to first reply"_s);
        EXPECT_EQ(rows[i]->slaRemainingTime()->text(), expected[i].remaining);
        EXPECT_EQ(stateImage(rows[i]), expected[i].image);
        EXPECT_EQ(colourName(rows[i]->slaRemainingTime()->palette().color(QPalette::WindowText)), expected[i].colour);
        // Completed rows stay white even when breached; their state is told by the picture and the
        // text colour.
        EXPECT_EQ(background(rows[i]->slaBackgroundView()), u"white"_s);
    }
    EXPECT_EQ(rows[2]->slaGoalDuration()->text(), text("within") + u" 4h"_s);
}

// Four rows are made, one for each picture, and the accessible name of each picture is compared
// with the text for its state.
TEST_F(DetailsSlaTest, AScreenReaderHearsTheStateTheRowsPictureShows)
{
    SlaDetails *details = show();
    details->addOngoingSlaRow(detailsSlaParse(cycle(7'200'000, 0, u",\"withinCalendarHours\":true,\"paused\":false"_s)),
                              u"Running"_s, 0);
    details->addOngoingSlaRow(detailsSlaParse(cycle(7'200'000, 0, u",\"paused\":true"_s)), u"Paused"_s, 0);
    details->addCompletedSlaRows(detailsSlaParse(u"[{\"breached\":false},{\"breached\":true}]"_s).elements(), u"Done"_s, 0);
    const std::map<QString, QString> nameOfPicture{{u"clock"_s, text("slaRunning")},
                                                   {u"paused"_s, text("slaPaused")},
                                                   {u"met"_s, text("slaMet")},
                                                   {u"breached"_s, text("slaBreached")}};
    std::map<QString, QString> heard;
    for (SlaView *row : slaRows(details)) {
        QAccessibleInterface *image = QAccessible::queryAccessibleInterface(row->slaImage());
        // The query returns null where a widget has no accessible interface, and the next line
        // dereferences the result.
        ASSERT_NE(image, nullptr);
        // Keyed by picture, so if two rows showed the same one the map would hold fewer than four
        // entries and differ from nameOfPicture.
        heard[stateImage(row)] = image->text(QAccessible::Name);
    }
    EXPECT_EQ(heard, nameOfPicture);
}

// The extender's SLAs come a round after the tab is on screen: they join below it.
TEST_F(DetailsSlaTest, TheCloudSectionJoinsBelowTheTabWithTheSlasInTheSitesOrder)
{
    SlaDetails *details = show();
    // Both %1 are filled with the same paused cycle. "Elsewhere" sits under another key and must
    // not show, "Ongoing" shows its running cycle in place of its two completed ones, "Nothing"
    // has no cycle to show, and the last entry's value is a text where a list belongs, which must
    // be passed over.
    const QString items = u"[{\"key\":\"summary\",\"value\":[{\"name\":\"Elsewhere\",\"ongoingCycle\":%1}]},"
                          u"{\"key\":\"sla\",\"value\":["
                          u"{\"name\":\"Ongoing\",\"ongoingCycle\":%1,\"completedCycles\":[{},{}]},"
                          u"{\"name\":\"Nothing\",\"ongoingCycle\":{},\"completedCycles\":[]},"
                          u"{\"name\":\"Done\",\"completedCycles\":[{\"remainingTime\":{\"friendly\":\"first\"}},"
                          u"{\"remainingTime\":{\"friendly\":\"second\"}}]}]},"
                          u"{\"key\":\"sla\",\"value\":\"none\"}]"_s.arg(cycle(7'200'000, 0, u",\"paused\":true"_s));
    for (const bool approvalRow : {false, true}) {
        SCOPED_TRACE(approvalRow ? "with the approval row" : "without it");
        header(details, approvalRow);
        details->addSlaSection(detailsSlaParse(items).elements());
        // Three header rows, the title, one row for "Ongoing", two for "Done" and the separator.
        // The section goes to the end of the tab, so an approval row just puts one more dot in
        // front.
        QStringList expected = {u"."_s, u"."_s, u"."_s, u"SLA"_s, u"Ongoing"_s, u"Done"_s, u"Done"_s, u"-"_s};
        if (approvalRow)
            expected.insert(0, u"."_s);
        EXPECT_EQ(layout(details), expected);
        const QList<SlaView *> rows = slaRows(details);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1]->slaRemainingTime()->text(), u"second"_s) << "the last cycle first";
    }

    // SLAs that all show nothing keep their title; an empty list gives no section.
    header(details, false);
    details->addSlaSection(
        detailsSlaParse(u"[{\"key\":\"sla\",\"value\":[{\"name\":\"Nothing\"}]},{\"key\":\"sla\",\"value\":[]}]"_s).elements());
    // The single title comes from the first list; as no row followed it, there is no separator
    // either.
    EXPECT_EQ(layout(details), (QStringList{u"."_s, u"."_s, u"."_s, u"SLA"_s}));
}

// Unlike the cloud section, this one is inserted below the status, so the row that header() puts
// last must remain below the separator.
TEST_F(DetailsSlaTest, AServerSitesSlaPanelCarriesItsSlasAsJson)
{
    SlaDetails *details = show();
    const QString running = cycle(7'200'000, 0, u",\"withinCalendarHours\":true"_s);
    struct Case {
        const char *what;
        Json models;
        bool approvalRow;
        QStringList layout;
    };
    // An empty ongoingSLAData or completeSLAData counts as no data, so "A" and "C" give no rows in
    // the first case. When the text cannot be parsed, is not a list, or lacks its element or key,
    // the tab must stay exactly as header() built it, without even a title.
    const std::vector<Case> cases = {
        {"three SLAs, only the middle one with data",
         serverModels(u"[{\"name\":\"A\",\"ongoingSLAData\":{}},{\"name\":\"B\",\"ongoingSLAData\":%1},"
                      u"{\"name\":\"C\",\"completeSLAData\":[]}]"_s.arg(running)),
         false, {u"."_s, u"."_s, u"SLA"_s, u"B"_s, u"-"_s, u"."_s}},
        {"shifted, two SLAs of two completed cycles each",
         serverModels(u"[{\"name\":\"A\",\"completeSLAData\":[{},{}]},{\"name\":\"B\",\"completeSLAData\":[{},{}]}]"_s),
         true, {u"."_s, u"."_s, u"."_s, u"SLA"_s, u"A"_s, u"A"_s, u"B"_s, u"B"_s, u"-"_s, u"."_s}},
        {"a running cycle wins over completed ones",
         serverModels(u"[{\"name\":\"A\",\"ongoingSLAData\":%1,\"completeSLAData\":[{},{}]}]"_s.arg(running)), false,
         {u"."_s, u"."_s, u"SLA"_s, u"A"_s, u"-"_s, u"."_s}},
        {"text that is no JSON", serverModels(u"[{\"name\":"_s), false, {u"."_s, u"."_s, u"."_s}},
        {"JSON that is no list", serverModels(u"{\"name\":\"A\",\"ongoingSLAData\":%1}"_s.arg(running)), false,
         {u"."_s, u"."_s, u"."_s}},
        {"a panel without the element",
         detailsSlaParse(u"{\"portalWebFragments\":{\"optionPanels\":[{\"key\":\"%1\",\"html\":\"<p>[1]</p>\"}]}}"_s.arg(
             kSlaPanelKey)),
         false, {u"."_s, u"."_s, u"."_s}},
        {"another panel's key",
         detailsSlaParse(u"{\"portalWebFragments\":{\"optionPanels\":[{\"key\":\"%1x\",\"html\":\"<p id='zav-izizavur-sla-panel'>"
               u"[{\\\"name\\\":\\\"A\\\",\\\"completeSLAData\\\":[{}]}]</p>\"}]}}"_s.arg(kSlaPanelKey)),
         false, {u"."_s, u"."_s, u"."_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        header(details, c.approvalRow);
        // The flag must agree with the rows header() has just made, as it decides the section's
        // place: below two rows without an approval row, below three with one.
        details->loadSlaPanel(c.models, c.approvalRow);
        EXPECT_EQ(layout(details), c.layout);
    }

    // Cloud sites take their SLAs from the extender's service, never from a panel.
    storeSite(cloudUrl());
    // The screen was opened while the server site was stored, so it is handed the user record
    // again after storeSite().
    details->entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
    header(details, false);
    // These models gave a section in the first case above, so the kind of site is all that can
    // keep it away now.
    details->loadSlaPanel(cases[0].models, false);
    EXPECT_EQ(layout(details), (QStringList{u"."_s, u"."_s, u"."_s}));
}

// Goes through a full load of the sample request, so the place of the section and the order of its
// rows come from the site's answers and not from hand-made JSON.
TEST_F(DetailsSlaTest, TheServerSampleRequestShowsItsSlasBelowTheStatus)
{
    SlaDetails *details = load(u"DESK-1"_s);
    ASSERT_TRUE(QTest::qWaitFor([details] { return !slaRows(details).isEmpty(); }, 10000));
    const QStringList shown = layout(details);
    // Summary, the approval row, status, then the section.
    ASSERT_GE(shown.size(), 13);
    // The nine entries from index 3 are the title, seven SLA rows and the separator. The size
    // check before this asks for at least 13, so something must still follow the separator at
    // index 11.
    EXPECT_EQ(shown.mid(3, 9),
              (QStringList{u"SLA"_s, u"Time to first response"_s, u"Time to resolution"_s, u"Time to approve"_s,
                           u"Time waiting for customer"_s, u"Time to replace the laptop"_s, u"Time to first reply"_s,
                           u"Time to first reply"_s, u"-"_s}));
    // Colour and picture of each row in one string, such as "MainColor clock". The two white ones
    // are the completed cycles of "Time to first reply", with the later, breached one on top.
    QStringList looks;
    for (SlaView *row : slaRows(details))
        looks << background(row->slaBackgroundView()) + u' ' + stateImage(row);
    EXPECT_EQ(looks, (QStringList{u"MainColor clock"_s, u"SlaPauseBackground clock"_s,
                                  u"Sla30MinutebeforeBreachingBack clock"_s, u"MainColor paused"_s,
                                  u"SlaBreachedBack clock"_s, u"white breached"_s, u"white met"_s}));
    EXPECT_TRUE(site.requestsTo(kDetailsSlaPanelData).empty()) << "server sites ask no add-on service";
    // The grab takes the window as it stands, so the last SLA row has to be scrolled into view
    // first.
    details->scrollView->ensureWidgetVisible(slaRows(details).last());
    grab(u"sla-server"_s);
}

TEST_F(DetailsSlaTest, ACloudRequestAsksTheExtenderWithThePanelsTokenAndShowsItsSlas)
{
    // Comes before load(), because the stored site and the service address must be the cloud's by
    // the time the screen starts its calls.
    testsite::FakeSite &cloud = useCloud();
    SlaDetails *details = load(u"DESK-1"_s);
    const auto panelData = cloud.requestsTo(kDetailsSlaPanelData);
    const auto config = cloud.requestsTo(kDetailsSlaFormsConfig);
    ASSERT_EQ(panelData.size(), 1u);
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(panelData[0].target, kDetailsSlaPanelData + "?requestId=10010&requestTypeId=25&projectId=10000");
    // Both calls carry the token found in the extender's panel, with "JWT " in front.
    EXPECT_EQ(panelData[0].header("authorization"), "JWT abc");
    EXPECT_EQ(config[0].header("authorization"), "JWT abc");
    EXPECT_EQ(slaRows(details).size(), 7);
    const QStringList shown = layout(details);
    // Title, seven rows and separator make up the last nine entries: in a tab of 14 rows the title
    // would be at index 5 and the separator at 13.
    EXPECT_EQ(shown.indexOf(u"SLA"_s), shown.size() - 7 - 2) << "below what the tab held: its title, rows and separator end it";
    EXPECT_EQ(shown.last(), u"-"_s);
    // The data feed's panel belongs to the same request, so its chain runs beside the extender's
    // and has to hand over its page once.
    EXPECT_EQ(details->dataFeedPages, QStringList{cloudUrl() + u"/plugins/servlet/data-feed/panel"_s});
    ASSERT_EQ(details->extenderConfigurations.size(), 1);
    QStringList configured;
    for (const Json &field : details->extenderConfigurations[0]["configuration"]["fields"].elements())
        configured << field["fieldId"].stringValue();
    EXPECT_EQ(configured, (QStringList{u"customfield_10600"_s, u"customfield_10601"_s, u"bundledField_12"_s,
                                       u"customfield_10602"_s, u"customfield_10603"_s}));
    EXPECT_EQ(details->extenderTokens, QStringList{u"abc"_s});
    grab(u"sla-cloud"_s);
    // The next load() presents from the same root view controller, so the present screen has to go
    // first.
    navigation->dismiss(false);

    // Each answer goes its own way: a failed one only takes its own part away.
    struct Case {
        const char *what;
        std::string failing;
        int slaRows;
        int configurations;
    };
    // Without panel data there are no rows, but the configuration still arrives; without the
    // configuration all seven rows stand and no fields are loaded.
    for (const Case &c : {Case{"panel data refused", kDetailsSlaPanelData, 0, 1}, Case{"configuration refused", kDetailsSlaFormsConfig, 7, 0}}) {
        SCOPED_TRACE(c.what);
        // Drops the failure scripted for the previous case, which would otherwise still refuse the
        // panel data while the configuration is being tested.
        cloud.clearScripts();
        cloud.script("GET", c.failing, Reply::json(R"({"message":"down"})", 500));
        SlaDetails *again = load(u"DESK-1"_s);
        EXPECT_EQ(slaRows(again).size(), c.slaRows);
        EXPECT_EQ(again->extenderConfigurations.size(), c.configurations);
        EXPECT_EQ(layout(again).contains(u"SLA"_s), c.slaRows > 0);
        navigation->dismiss(false);
    }
}

// Feeds single panels to loadExtenderPanels() and judges each by the calls that reach the cloud
// site and the pages handed to the data feed.
TEST_F(DetailsSlaTest, OnlyAWellFormedPanelOfACloudSiteStartsItsChain)
{
    testsite::FakeSite &cloud = useCloud();
    SlaDetails *details = show();
    struct Case {
        const char *what;
        QString key;
        QString html;
        int requests;
        QStringList pages;
    };
    // Two requests mean the panel data and the configuration were both asked for. The values are
    // cut out of the panel's text, not parsed: the token needs a space after its colon, the page
    // address must have none, and either needs its closing quote. That is why the bare "url" text
    // without braces still gives a page.
    const std::vector<Case> cases = {
        {"the extender's panel", kExtenderKey, u"{\"contextJwt\": \"abc\"}"_s, 2, {}},
        {"no space after the colon", kExtenderKey, u"{\"contextJwt\":\"abc\"}"_s, 0, {}},
        {"no closing quote", kExtenderKey, u"{\"contextJwt\": \"abc"_s, 0, {}},
        {"a key that only contains the extender's", kExtenderKey + u"-old"_s, u"{\"contextJwt\": \"abc\"}"_s, 0, {}},
        {"the data-feed panel", kDataFeedKey, u"{\"url\":\"https://x/p\",\"w\":1}"_s, 0, {u"https://x/p"_s}},
        {"a key that contains the data feed's", u"v2:"_s + kDataFeedKey, u"\"url\":\"https://x/q\""_s, 0,
         {u"https://x/q"_s}},
        {"a page address without its closing quote", kDataFeedKey, u"\"url\":\"https://x/p"_s, 0, {}},
        {"a page address after a space", kDataFeedKey, u"\"url\": \"https://x/p\""_s, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Requests and pages are counted per case, so what the previous one left is cleared.
        cloud.clearRequests();
        details->dataFeedPages.clear();
        Json panel = Json::object();
        panel.set("key", Json(c.key));
        panel.set("html", Json(c.html));
        const Json models = detailsSlaParse(u"{\"portal\":{\"projectId\":10000}}"_s)
                                .set("portalWebFragments", Json::object().set("detailsPanels", Json::array().append(panel)));
        // The chain is started by hand because show() without a portal loads nothing. The ticket
        // carries the number of the screen's newest load, since answers that belong to an
        // overtaken load are dropped.
        auto ticket = std::make_shared<Details::Load>();
        ticket->ticket = details->newestLoad();
        details->loadExtenderPanels(ticket, models, detailsSlaParse(u"{\"requestTypeId\":25}"_s));
        // The requests can be counted once the chain has ended; a case that starts none passes
        // here at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !details->addOnsLoading(); }, 10000));
        EXPECT_EQ(int(cloud.requests().size()), c.requests);
        EXPECT_EQ(details->dataFeedPages, c.pages);
    }

    // A server site takes none of them.
    storeSite(serverUrl());
    details->entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
    site.clearRequests();
    Json panel = Json::object().set("key", Json(kExtenderKey)).set("html", Json(u"{\"contextJwt\": \"abc\"}"_s));
    auto ticket = std::make_shared<Details::Load>();
    details->loadExtenderPanels(
        ticket, Json::object().set("portalWebFragments", Json::object().set("detailsPanels", Json::array().append(panel))),
        Json::object());
    // Checked straight after the call, before any event is processed, so it shows that no chain
    // was begun at all.
    EXPECT_FALSE(details->addOnsLoading());
    // Lets queued work run, so that a request waiting in the event loop would go out before the
    // list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(DetailsSlaTest, AReloadWhileTheExtendersAnswersAreOutGivesOneSetOfRows)
{
    testsite::FakeSite &cloud = useCloud();
    // The first load's panel data comes late, after the newer load has built the tab.
    cloud.script("GET", kDetailsSlaPanelData, Reply::json(cloud.data("addon/request-details-panel-10010")).withDelay(800), 1);
    // Uses show() and not load(), which would wait for the add-on calls to end, while this test
    // has to act when they are still out.
    SlaDetails *details = show(u"DESK-1"_s, u"1"_s);
    // The late reply is scripted for one call, so the first load's call must have arrived before
    // the pull; otherwise the newer load could be the one that gets it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.requestsTo(kDetailsSlaPanelData).size() == 1; }, 10000));
    // The screen's own sections stand while the extender is still answering: a pull is a
    // reload that overlaps the first load's add-on chain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !details->activityIndicatorView->isAnimating(); }, 10000));
    details->refreshController->pull();
    EXPECT_TRUE(details->refreshController->isRefreshing());
    // Needs both loads' calls, the end of the indicator and of the pull, and rows in the tab:
    // without the last condition the wait could end before the newer load's SLAs are in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cloud.requestsTo(kDetailsSlaPanelData).size() == 2 && !details->activityIndicatorView->isAnimating()
                   && !details->refreshController->isRefreshing() && !slaRows(details).isEmpty();
        },
        10000));
    // A loaded machine may answer the newer load before the older one's late reply: that
    // reply must land too before the rows are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !details->addOnsLoading(); }, 10000));
    // If both loads added their section there would be 14 rows, two titles and two separators.
    EXPECT_EQ(slaRows(details).size(), 7);
    EXPECT_EQ(layout(details).count(u"SLA"_s), 1);
    EXPECT_EQ(layout(details).count(u"-"_s), 1);
    EXPECT_EQ(details->extenderConfigurations.size(), 1) << "the older load's configuration is dropped too";
}

TEST_F(DetailsSlaTest, ASlowExtenderHoldsNeitherTheIndicatorNorAPull)
{
    testsite::FakeSite &cloud = useCloud();
    // Set before the screen opens, so that the first load's call is already caught; the answers
    // stay back until release().
    cloud.hold("GET", kDetailsSlaPanelData);
    // load() would wait for the held add-on call and time out, so the screen is opened with
    // show().
    SlaDetails *details = show(u"DESK-1"_s, u"1"_s);
    // Checked first, so that the wait after it proves the indicator stopped and not that it never
    // started.
    ASSERT_TRUE(details->activityIndicatorView->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !details->activityIndicatorView->isAnimating(); }, 10000));
    // The request's own sections are there; the extender's rows are still on their way (the
    // panel's call is the second of its chain, so it may leave after the sections are built).
    EXPECT_TRUE(details->addOnsLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.heldAnswers("GET", kDetailsSlaPanelData) == 1; }, 10000));
    EXPECT_TRUE(slaRows(details).isEmpty());
    // The tab already has rows of its own, though none of them is an SLA.
    EXPECT_FALSE(layout(details).isEmpty());

    details->refreshController->pull();
    EXPECT_TRUE(details->refreshController->isRefreshing()) << "the pull is taken";
    // Two held answers show that the pull's own chain got as far as the same call without waiting
    // for the first load's answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.heldAnswers("GET", kDetailsSlaPanelData) == 2; }, 10000));
    // Both loads' answers go now; the first load's, overtaken, adds no rows of its own.
    cloud.release("GET", kDetailsSlaPanelData);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !details->refreshController->isRefreshing() && !details->addOnsLoading(); }, 10000));
    EXPECT_EQ(cloud.requestsTo(kDetailsSlaPanelData).size(), 2u);
    // Both answers were released together, yet the count is that of one load: seven rows, not 14.
    EXPECT_EQ(slaRows(details).size(), 7);
    EXPECT_EQ(layout(details).count(u"SLA"_s), 1);
}

} // namespace
