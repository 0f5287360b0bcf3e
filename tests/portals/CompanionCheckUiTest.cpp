/*
 * Drives the tab against a scripted site and checks which prompt the companion plugin's version
 * answer leads to. A test signs in, scripts the reply for the plugin's address and opens the tab;
 * once the answer is judged, the slot in DailyCheckCompletion is set. With today's date stored the
 * prompt comes by itself, without it the prompt waits until the slot is called. The requests the
 * site recorded show what was sent and with which cookie.
 */
#include "PortalsScreenTest.h"

#include "platform/core/UserDefaults.h"

namespace {

using testsite::Reply;

class CompanionCheckUiTest : public PortalsScreenTest {
protected:
    // Stores the test clock's present time as the last access date, so the day counts as checked.
    // Call it before openAndAsk(), or the prompt waits for the slot.
    void today() { services->defaults().setDate(QStringLiteral("lastAccessDate"), services->clock().now()); }

    // Opens the tab and waits for the plugin's answer to be judged.
    void openAndAsk()
    {
        open(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(kAddonInfo).empty(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return DailyCheckCompletion::isSet(); }));
        // The slot ends the wait above, but a prompt may need a few more turns of the event loop;
        // a test that expects none would look too early.
        QTest::qWait(20);
    }

    static constexpr const char *kAddonInfo = "/plugins/servlet/tulmec/AddonInfo";
};

TEST_F(CompanionCheckUiTest, ThePluginsInterfaceVersionDecidesThePrompt)
{
    struct Case {
        const char *what;
        Reply answer;
        QString title;   // empty: no prompt
        QStringList actions;
    };
    const std::vector<Case> cases = {
        {"same version", Reply::json(R"({"apiVersion":3})"), {}, {}},
        {"older but accepted", Reply::json(R"({"apiVersion":2})"), text("updateAddon"), {text("ok")}},
        {"too old", Reply::json(R"({"apiVersion":1})"), text("urgentAddOnUpdate"), {}},
        {"no version counts as 0", Reply::json(R"({"name":"companion"})"), text("urgentAddOnUpdate"), {}},
        // A failure tells nothing about the plugin: never a prompt that cannot be dismissed.
        {"404 page", Reply::html("<html>Not found</html>", 404), {}, {}},
        {"login page with 200", Reply::html("<html><form id=login-form></form></html>"), {}, {}},
        {"JSON error with 404", Reply::json(R"({"apiVersion":1})", 404), {}, {}},
    };
    signIn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one site, so the scripts and requests of the case before must go; the
        // count of one request below relies on it.
        site.clearScripts();
        site.clearRequests();
        site.script("GET", kAddonInfo, c.answer);
        today();
        openAndAsk();
        platform::AlertController *shown = alert();
        if (c.title.isEmpty()) {
            EXPECT_EQ(shown, nullptr) << (shown ? shown->alertTitle().toStdString() : std::string());
        } else {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->alertTitle(), c.title);
            QStringList titles;
            for (const platform::AlertAction *action : shown->actions())
                titles.append(action->title());
            EXPECT_EQ(titles, c.actions);
        }
        const auto asked = site.requestsTo(kAddonInfo);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(cookieOf(asked[0]), "") << "the plugin is asked without the session";
        if (shown)
            shown->dismiss(false);
        window->setRootViewController(nullptr);
        QTest::qWait(20);
    }
}

TEST_F(CompanionCheckUiTest, TheCheckWaitsForTheDailyPromptWhenTodayHasNotBeenChecked)
{
    signIn();
    site.script("GET", kAddonInfo, Reply::json(R"({"apiVersion":2})"));
    openAndAsk();
    EXPECT_EQ(alert(), nullptr);
    // The shell calls the slot once its daily update prompt is over.
    EXPECT_TRUE(DailyCheckCompletion::call(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->alertTitle(), text("updateAddon"));
    // Twice for one load gives still one prompt.
    DailyCheckCompletion::call(true);
    // A second prompt would get time to appear here and would still be up after the single tap on
    // ok.
    QTest::qWait(20);
    EXPECT_TRUE(alert()->triggerAction(text("ok")));
    QTest::qWait(20);
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(CompanionCheckUiTest, ThePluginsAnswerLeavesTheSessionCookiesAlone)
{
    signIn();
    Reply answer = Reply::json(R"({"apiVersion":3})");
    // The reply sets a cookie under the session's own name for the whole site, so a shared cookie
    // store would send "plugin" from then on.
    answer.headers.emplace_back("Set-Cookie", std::string(testsite::FakeSite::kSessionCookie) + "=plugin; Path=/");
    site.script("GET", kAddonInfo, answer);
    today();
    openAndAsk();
    services->clock().advance(Portals::firstLoadDelayMs);
    ASSERT_TRUE(waitForLoads(1));
    const std::string sessionCookie = std::string(testsite::FakeSite::kSessionCookie) + "=" + session;
    // This request leaves after the plugin's answer was judged, so its cookie tells whether the
    // session outlived it.
    const auto desks = site.requestsTo("/rest/servicedeskapi/servicedesk");
    ASSERT_EQ(desks.size(), 1u);
    EXPECT_EQ(cookieOf(desks[0]), sessionCookie);
    EXPECT_EQ(rowNames().size(), 3);
}

} // namespace
