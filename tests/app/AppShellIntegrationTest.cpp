#include "ShellFixture.h"

#include "app/LastAccessDate.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/AlertController.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The daily check against a version document served by the fake site over HTTP.
class AppShellIntegrationTest : public SiteTest {
protected:
    void TearDown() override
    {
        shell.quit();
        SiteTest::TearDown();
    }
    void offer(const std::string &document)
    {
        site.script("GET", "/kelvaron/version.json", testsite::Reply::json(document));
        services->settings().set(QStringLiteral("updateCheckURL"), serverUrl() + QStringLiteral("/kelvaron/version.json"));
    }
    int checks() const
    {
        int n = 0;
        for (const auto &request : site.requests())
            n += request.path == "/kelvaron/version.json";
        return n;
    }
    platform::AlertController *alert() const { return platform::AlertController::topAlert(shell.delegate->window()); }

    ShellFixture shell;
};

TEST_F(AppShellIntegrationTest, TheUpdateCheckRunsAtTheFirstActivationOfEachDay)
{
    struct Case {
        const char *what;
        std::optional<qint64> lastCheckSecondsAgo;   // nothing: never checked
        int checks;
    };
    const QDateTime now = services->clock().now();
    const Case cases[] = {
        {"never checked", std::nullopt, 1},
        {"checked earlier today", 60, 0},
        {"checked yesterday", 86400, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        services->defaults().remove(LastAccessDate::key());
        if (c.lastCheckSecondsAgo)
            services->defaults().setDate(LastAccessDate::key(), now.addSecs(-*c.lastCheckSecondsAgo));
        offer(R"({"version":"0.0.1"})");
        ASSERT_TRUE(shell.launch(services->defaults()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return checks() == c.checks; }, 2000));
        // Another activation the same day checks nothing more.
        shell.delegate->dailyAccessCheck();
        EXPECT_EQ(shell.delegate->updateChecker().checksStarted(), c.checks);
        EXPECT_TRUE(LastAccessDate::isToday(*LastAccessDate::get(services->defaults()), services->clock()));
        shell.quit();
    }
}

TEST_F(AppShellIntegrationTest, TheUpdatePromptNamesTheVersionAndTellsTheHomeTabWhenItEnds)
{
    QObject homeTab;
    QList<bool> told;
    DailyCheckCompletion::install(&homeTab, [&](bool finished) { told << finished; });
    offer(R"({"version":"9.1","releaseNotes":"Faster start","productName":"Kelvaron","pageURL":"https://example.com/get"})");
    ASSERT_TRUE(shell.launch(services->defaults()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->alertTitle(), QStringLiteral("Kelvaron v9.1 ") + Bundle::localizedString(QStringLiteral("available")));
    EXPECT_EQ(alert()->message(), QStringLiteral("Faster start"));
    ASSERT_TRUE(UiDriver::clickText(shell.delegate->window(), Bundle::localizedString(QStringLiteral("update"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.opened.isEmpty(); }));
    EXPECT_EQ(shell.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/get"))});
    EXPECT_EQ(told, QList<bool>{true});
    shell.quit();

    // The next day, without a product name; "cancel" after a reactivation tells nobody.
    told.clear();
    services->clock().advance(86400 * 1000);
    site.clearScripts();
    offer(R"({"version":"9.2"})");
    ASSERT_TRUE(shell.launch(services->defaults()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->alertTitle(), Bundle::localizedString(QStringLiteral("version")) + QStringLiteral(" 9.2 ")
                                         + Bundle::localizedString(QStringLiteral("available")));
    shell.delegate->dailyAccessCheck();   // the app came to the front again
    ASSERT_TRUE(UiDriver::clickText(shell.delegate->window(), Bundle::localizedString(QStringLiteral("cancel"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(shell.opened.size() == 1);
}

TEST_F(AppShellIntegrationTest, TheLaunchCleanupRemovesOnlyOldDisposableEntriesOfThePrivateFolder)
{
    const QString folder = services->paths().privateDataDir();
    CoreDataStack store;
    store.fetchOrCreate<UserInfo>()->url = QStringLiteral("https://desk.example.com");
    store.saveContext();
    services->defaults().setString(QStringLiteral("DefaultURL"), QStringLiteral("kept"));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("Downloads/inner")));
    QFile old(folder + QStringLiteral("/exported.mp4"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The user's own file, reachable through a link in the folder, is never touched.
    QTemporaryDir outside;
    const QString usersFile = outside.path() + QStringLiteral("/thesis.odt");
    QFile users(usersFile);
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.close();
    ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("/linked")));

    const QDateTime created = QFileInfo(old).birthTime();
    ASSERT_TRUE(created.isValid()) << "the file system keeps creation dates";
    const QString before = QDir::currentPath();
    AppDelegate delegate;

    services->clock().setNow(created.addDays(4));
    delegate.removeOldFiles();
    EXPECT_TRUE(QFile::exists(old.fileName())) << "four days old stays";

    services->clock().setNow(created.addDays(6));
    delegate.removeOldFiles();
    EXPECT_FALSE(QFile::exists(old.fileName()));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/Downloads")).exists());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/") + CoreDataStack::storeFileName()));
    EXPECT_TRUE(QFile::exists(services->defaults().filePath()));
    EXPECT_TRUE(QFile::exists(usersFile));
    EXPECT_EQ(QDir::currentPath(), before);
    CoreDataStack::closeAll();
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserInfo>()->url, QStringLiteral("https://desk.example.com"));
}
