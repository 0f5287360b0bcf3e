#include "app/ShellFixture.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "CompanionRoutes.h"
#include "app/MainViewController.h"
#include "notifications/PendingWithdrawal.h"
#include "platform/core/AppSettings.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/ManualClock.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/CustomImageView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/Profile.h"
#include "profile/ProfileCell.h"
#include "profile/SupportMail.h"
#include "session/RequestWrites.h"
#include "support/TransitionOnItsWay.h"
#include "session/ReloginCredentials.h"
#include "session/UrlValidationScreen.h"
#include "site/CookieStore.h"
#include "site/LogFile.h"
#include "site/UserDetails.h"
#include "ui/ImageCache.h"
#include "support/KeptSession.h"

#include <QNetworkCookie>
#include <QTest>
#include <QTimeZone>

namespace {

using testsite::Reply;

const std::string kRegister = std::string(testsite::CompanionRoutes::kServletPrefix) + "/Customer";
const std::string kWithdraw = std::string(testsite::CompanionRoutes::kServletPrefix) + "/CustomerLogout";

class ProfileUiTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        Bundle::setLanguage(QStringLiteral("en"));
        ShellFixture::signIn(serverUrl());
        {
            CoreDataStack store;
            const auto user = store.fetchOrCreate<UserDetails>();
            user->userInfodisplayName = QStringLiteral("Jane Doe");
            user->userInfoemail = QStringLiteral("jane@example.com");
            user->userInfokey = QStringLiteral("jdoe");
            user->profileImage = serverUrl() + QStringLiteral("/secure/useravatar?size=xlarge&ownerId=jane%20doe&avatarId=10122");
            store.saveContext();
        }
        const std::string session = site.createSession("jdoe");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
        services->defaults().setString(QStringLiteral("token"), QStringLiteral("tok1"));
        bool stored = false;
        QObject context;
        ReloginCredentials::write(QStringLiteral("jane"), QStringLiteral("pw-jane"))
            .done(&context, [&](bool) { stored = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }));
        ASSERT_TRUE(shell.launch(services->defaults()));
        ASSERT_TRUE(tabs());
    }
    void TearDown() override
    {
        SupportMail::setOpener({});
        Profile::setPageOpener({});
        shell.quit();
        SiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }
    static std::shared_ptr<UserDetails> user() { return CoreDataStack().fetchOrCreate<UserDetails>(); }
    MainViewController *tabs() const { return qobject_cast<MainViewController *>(shell.root()); }
    platform::AlertController *alert() const { return platform::AlertController::topAlert(shell.delegate->window()); }
    bool waitForAlert() { return QTest::qWaitFor([&] { return alert() != nullptr; }); }
    bool answer(const char *key)
    {
        return alert() && alert()->triggerAction(text(key)) && QTest::qWaitFor([&] { return alert() == nullptr; });
    }

    Profile *openProfile()
    {
        if (!UiDriver::clickText(shell.delegate->window(), text("profile")))
            return nullptr;
        auto *navigation = qobject_cast<platform::NavigationController *>(tabs()->tab(QStringLiteral("profileTab")));
        auto *profile = navigation ? qobject_cast<Profile *>(navigation->topViewController()) : nullptr;
        if (!profile || !QTest::qWaitFor([&] { return profile->isAppeared(); }))
            return nullptr;
        return profile;
    }

    static ProfileCell *row(Profile *profile, int index)
    {
        return qobject_cast<ProfileCell *>(profile->tableView->cellForRow({0, index}));
    }
    bool tap(Profile *profile, int index)
    {
        QWidget *cell = row(profile, index);
        return cell && UiDriver::click(cell);
    }

    // Taps the sign-out row, confirms, and waits for the site screen.
    bool signOut(Profile *profile)
    {
        if (!tap(profile, Profile::SignOutRow) || !waitForAlert() || !alert()->triggerAction(text("signout")))
            return false;
        return QTest::qWaitFor([&] { return qobject_cast<UrlValidationScreen *>(shell.root()) != nullptr; }, 10000);
    }

    std::vector<testsite::RecordedRequest> withdrawals() const { return site.requestsTo(kWithdraw); }

    ShellFixture shell;
};

TEST(ProfileAvatarAddress, AsksForTheLargestPngAndKeepsTheSitesEscapes)
{
    struct Case {
        const char *stored;
        const char *sent;
    };
    const Case cases[] = {
        {"https://s/a?size=xlarge&ownerId=jane", "https://s/a?size=xxxlarge&ownerId=jane&format=png"},
        {"https://s/a?size=small", "https://s/a?size=xxxlarge&format=png"},
        {"https://s/a?size=xlarge&b=size=small", "https://s/a?size=xxxlarge&b=size=small&format=png"},
        {"https://s/avatar.png", "https://s/avatar.png?format=png"},
        {"https://s/a?ownerId=jane%20doe", "https://s/a?ownerId=jane%20doe&format=png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Profile::avatarDownloadAddress(QString::fromLatin1(c.stored)), QString::fromLatin1(c.sent)) << c.stored;
}

TEST_F(ProfileUiTest, ShowsTheUserOverEightVisibleRowsAndFetchesTheAvatarWithTheSession)
{
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->tableView->numberOfRows(0), 9);
    EXPECT_EQ(profile->tableView->height(), Profile::tableHeight);
    EXPECT_EQ(profile->labeluserName->text(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(profile->labeluserEmail->text(), QStringLiteral("jane@example.com"));
    const char *titles[] = {"notification", "changeLanguage", "contactSupport", "serviceLegalAgreement", "generateQRCode",
                            "productPolicies", "deleteCachedImages", "version", "signout"};
    for (int i = 0; i < 9; ++i) {
        ProfileCell *cell = row(profile, i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->notificationLabel->text(), text(titles[i])) << i;
        const int height = i == Profile::QrCodeRow ? 0 : Profile::rowHeight;
        EXPECT_EQ(profile->tableView->rectForRow({0, i}).height(), height) << i;
        EXPECT_LE(cell->height(), height) << "a row's cell covers no other row: " << i;
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->imageView->image().isNull(); }, 5000))
        << [&] { std::string t; for (const auto &r : site.requests()) t += r.method + " " + r.target + " " + r.header("Cookie") + "\n"; return t; }();
    const auto avatars = site.requestsTo("/secure/useravatar");
    ASSERT_FALSE(avatars.empty());
    EXPECT_EQ(avatars.back().target, "/secure/useravatar?size=xxxlarge&ownerId=jane%20doe&avatarId=10122&format=png");
    EXPECT_NE(avatars.back().header("Cookie").find(testsite::FakeSite::kSessionCookie), std::string::npos);
}

TEST_F(ProfileUiTest, TheSwitchShowsTheConfirmedStateAndFallsBackWhenTheCompanionRefuses)
{
    // The wish is on, but the companion never confirmed it: shown off, the wish kept.
    user()->switchIsOn = true;
    user()->isNotificationEnabled = false;
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->uiSwitch);
    EXPECT_FALSE(profile->uiSwitch->isOn());
    EXPECT_TRUE(user()->switchIsOn);

    // Turned on while the companion is missing: back off, the wish off, the user told.
    site.script("POST", kRegister, Reply::empty(404), 1);
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(profile->uiSwitch));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("addOnIsNotInstalled"));
    EXPECT_FALSE(profile->uiSwitch->isOn());
    EXPECT_FALSE(user()->switchIsOn);
    EXPECT_EQ(site.requestsTo(kRegister).size(), 1u);
    ASSERT_TRUE(answer("ok"));

    // The companion takes it: on, and confirmed.
    site.script("POST", kRegister, Reply::json("{}"), 1);
    ASSERT_TRUE(UiDriver::click(profile->uiSwitch));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user()->isNotificationEnabled; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(profile->uiSwitch->isOn());
    EXPECT_TRUE(user()->switchIsOn);
}

TEST_F(ProfileUiTest, TheSupportMailCarriesWhoWhenAndTheLog)
{
    std::vector<platform::MailComposer::Mail> mails;
    bool mailProgram = true;
    SupportMail::setOpener([&](const platform::MailComposer::Mail &mail) {
        mails.push_back(mail);
        return mailProgram;
    });
    services->settings().set(QStringLiteral("supportMailAddress"), QStringLiteral("help@kelvaron.example"));
    services->clock().setNow(QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc()));
    LogFile::shared().log(LogValue("INFO"), LogValue("a line for support"), LogValue(""));
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);

    ASSERT_TRUE(tap(profile, Profile::ContactSupportRow));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, QStringLiteral("Kelvaron: FeedBack - 1700000000.250 - Jane Doe"));
    EXPECT_EQ(mails[0].recipients, QStringList{QStringLiteral("help@kelvaron.example")});
    EXPECT_EQ(mails[0].body, LogFile::deviceAndAppSpecs());
    EXPECT_TRUE(mails[0].attachmentPath.endsWith(QStringLiteral("/Kelvaron.txt")));
    QFile attached(mails[0].attachmentPath);
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    EXPECT_TRUE(attached.readAll().contains("a line for support"));
    EXPECT_EQ(alert(), nullptr);

    // Without a display name there is no subject; the rest stays.
    user()->userInfodisplayName.reset();
    ASSERT_TRUE(tap(profile, Profile::ContactSupportRow));
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_TRUE(mails[1].subject.isEmpty());
    EXPECT_FALSE(mails[1].attachmentPath.isEmpty());

    // No mail program: the user is told.
    mailProgram = false;
    ASSERT_TRUE(tap(profile, Profile::ContactSupportRow));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("nomailservice"));
    EXPECT_TRUE(answer("ok"));
}

TEST_F(ProfileUiTest, PagesOpenOutsideTheCacheEmptiesAndTheVersionOffersAnUpdate)
{
    QList<QUrl> opened;
    Profile::setPageOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    services->settings().set(QStringLiteral("legalAgreementURL"), QStringLiteral("https://docs.example.com/legal"));
    services->settings().set(QStringLiteral("productPoliciesURL"), QStringLiteral("https://docs.example.com/policies"));
    site.route("GET", "/kelvaron-version.json", [](const testsite::RecordedRequest &) {
        return Reply::json(R"({"version":"99.0.0","releaseNotes":"Faster","productName":"Kelvaron","pageURL":"https://example.com/get"})");
    });
    services->settings().set(QStringLiteral("updateCheckURL"), serverUrl() + QStringLiteral("/kelvaron-version.json"));
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);

    ASSERT_TRUE(tap(profile, Profile::LegalAgreementRow));
    ASSERT_TRUE(tap(profile, Profile::ProductPoliciesRow));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://docs.example.com/legal")),
                                   QUrl(QStringLiteral("https://docs.example.com/policies"))}));

    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    sharedImageCache().setObject(picture, QStringLiteral("https://s/picture.png"));
    ASSERT_TRUE(tap(profile, Profile::DeleteCachedImagesRow));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("deleteCachedImages"));
    EXPECT_EQ(alert()->message(), text("imageCachesDeleted"));
    EXPECT_EQ(sharedImageCache().count(), 0);
    ASSERT_TRUE(answer("ok"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return profile->showsUpdateMark(); }, 5000));
    ProfileCell *version = row(profile, Profile::VersionRow);
    ASSERT_TRUE(version);
    EXPECT_TRUE(UiDriver::findByName<QWidget>(version, QStringLiteral("updateMark")));
    EXPECT_EQ(version->labelTextDetail->text(), QCoreApplication::applicationVersion());
    ASSERT_TRUE(tap(profile, Profile::VersionRow));
    ASSERT_TRUE(waitForAlert());
    EXPECT_TRUE(alert()->alertTitle().contains(QStringLiteral("99.0.0")));
    ASSERT_TRUE(answer("update"));
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://example.com/get")));
}

TEST_F(ProfileUiTest, SignOutAsksFirstThenWithdrawsTheDeviceAndLeavesNoSessionBehind)
{
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);

    // Cancel changes nothing.
    ASSERT_TRUE(tap(profile, Profile::SignOutRow));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), QString());
    EXPECT_EQ(alert()->message(), text("signoutMessage"));
    ASSERT_TRUE(answer("cancel"));
    EXPECT_TRUE(tabs());
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
    // The password and the kept session.
    EXPECT_EQ(services->keychain().itemCount(), 2);
    EXPECT_TRUE(KeptSession::inKeyring(services->keychain()));

    ASSERT_TRUE(signOut(profile)) << "the site screen replaces the tab bar";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !withdrawals().empty(); }, 5000));
    const testsite::RecordedRequest withdrawal = withdrawals().front();
    EXPECT_EQ(withdrawal.method, "POST");
    EXPECT_NE(withdrawal.query.find("userKey=jdoe"), std::string::npos);
    EXPECT_NE(withdrawal.query.find("deviceType=ios&token="), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PendingWithdrawal::isEmpty(); }, 5000)) << "the companion took it";
    EXPECT_TRUE(site.companion().tokensOf("jdoe").empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return services->keychain().itemCount() == 0; }, 5000));
    EXPECT_FALSE(services->defaults().contains(ReloginCredentials::userNameKey()));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), serverUrl());
    CoreDataStack::closeAll();
    EXPECT_FALSE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
}

// Sign-out is the one way of leaving that drops a change still on its way to the site (a
// transition sent from a screen that has gone, say): its question says so then.
TEST_F(ProfileUiTest, SignOutWhileAChangeIsOnItsWaySaysItWillNotReachTheSite)
{
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);
    TransitionOnItsWay transition(site);
    ASSERT_TRUE(transition.start(profile->navigationController()));
    ASSERT_TRUE(tap(profile, Profile::SignOutRow));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("signOutWhileSending"));
    ASSERT_TRUE(answer("cancel"));
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);

    ASSERT_TRUE(transition.release());
    EXPECT_EQ(transition.received(), 1u);
    ASSERT_TRUE(tap(profile, Profile::SignOutRow));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("signoutMessage")) << "nothing is on its way any more";
    ASSERT_TRUE(answer("cancel"));
}

TEST_F(ProfileUiTest, AWithdrawalTheCompanionRefusedIsSentAgainAtTheNextStart)
{
    // Registered earlier, with the companion now failing.
    site.companion();
    site.script("POST", kWithdraw, Reply::empty(500), 1);
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(signOut(profile)) << "signed out at once, whatever the companion says";
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawals().size() == 1; }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(PendingWithdrawal::entries().size(), 1) << "kept for later";
    EXPECT_FALSE(KeptSession::inKeyring(services->keychain())) << "the session left the kept cookies";
    EXPECT_FALSE(services->defaults().contains(SavedSession::markerKey()));

    shell.quit();
    ASSERT_TRUE(shell.launch(services->defaults()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawals().size() == 2; }, 5000)) << "sent again at the start";
    const testsite::RecordedRequest again = withdrawals().back();
    EXPECT_EQ(again.target, withdrawals().front().target);
    EXPECT_NE(again.header("Cookie").find(testsite::FakeSite::kSessionCookie), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PendingWithdrawal::isEmpty(); }, 5000)) << "forgotten once taken";
}

} // namespace
