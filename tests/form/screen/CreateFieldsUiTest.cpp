#include "support/AppScreensSiteTest.h"

#include "app/MainStoryboard.h"
#include "form/screen/CreateFields.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "portals/Portals.h"
#include "session/CommonErrors.h"
#include "session/ReloginCredentials.h"
#include "site/RestApi.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"
#include "ui/ReadMoreTextView.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

const std::string kModels = "/rest/servicedesk/1/customer/models";
const std::string kLogin = "/servicedesk/customer/user/login";

class CreateFieldsUiTest : public AppScreensSiteTest {
protected:
    CreateFieldsUiTest() : AppScreensSiteTest(QSize(390, 760)) {}

    void SetUp() override
    {
        AppScreensSiteTest::SetUp();
        storeSite(serverUrl());
    }

    // Opens the screen as the help centre does for a link to a portal's create page.
    CreateFields *open(bool edit = false)
    {
        platform::ViewController *screen = app->screens().instantiate(QStringLiteral("createFields"));
        EXPECT_TRUE(screen);
        const auto [portal, requestType] =
            Portals::createLinkIds(serverUrl() + QStringLiteral("/servicedesk/customer/portal/3/create/17"));
        screen->setProperty("portalId", portal);
        screen->setProperty("requestTypeId", requestType);
        if (edit) {
            screen->setProperty("isEdit", true);
            screen->setProperty("issueKey", QStringLiteral("SD-4"));
        }
        screen->setTitle(QString());
        navigation = new platform::NavigationController(screen);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        auto *create = qobject_cast<CreateFields *>(screen);
        EXPECT_TRUE(create) << "the registered screen is the create screen";
        return create;
    }

    void close()
    {
        navigation->dismiss(false);
        QTest::qWait(0);
    }

    bool waitStatus(CreateFields *screen, const QString &message)
    {
        return QTest::qWaitFor([&] { return screen->statusMessage() == message; }, 10000);
    }

    bool waitLoaded(CreateFields *screen, int *loads)
    {
        return QTest::qWaitFor([&] { return *loads > 0 && !screen->activityIndicatorView->isAnimating(); }, 10000);
    }

    void grab(const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/create");
        QDir().mkpath(dir);
        QTest::qWait(50);
        UiDriver::grab(window.get(), dir + u'/' + name + QStringLiteral(".png"));
    }
};

TEST_F(CreateFieldsUiTest, OpenedFromACreateLinkItLoadsThatRequestTypeUnderTheCreateButton)
{
    site.script("POST", kModels,
                Reply::json(R"({"xsrfToken":"tok-1","reqCreate":{"projectId":10001,"form":{"descriptionHtml":)"
                            R"("<p>Tell us which printer is broken, where it stands and what it does. Our team )"
                            R"(reads every request and answers within a working day. Please add the printer's )"
                            R"(label and a photo of the error on its display, if there is one.</p>"}}})"));
    CreateFields *screen = open();
    int loads = 0;
    QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] { ++loads; });
    ASSERT_TRUE(waitLoaded(screen, &loads));
    EXPECT_EQ(screen->portalId, QStringLiteral("3"));
    EXPECT_EQ(screen->requestTypeId, QStringLiteral("17"));
    EXPECT_EQ(screen->title(), QString());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(), text("create"));
    EXPECT_EQ(screen->token, QStringLiteral("tok-1"));
    EXPECT_EQ(screen->projectId, QStringLiteral("10001"));
    EXPECT_TRUE(screen->createDescription->isVisible());
    EXPECT_TRUE(screen->createDescription->text().contains(text("readMore"))) << "long texts are cut to three lines";

    const auto sent = site.requestsTo(kModels);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(QByteArray::fromStdString(sent[0].body));
    EXPECT_EQ(body["models"], Json::fromStringList({QStringLiteral("portal"), QStringLiteral("reqCreate"),
                                                    QStringLiteral("portalWebFragments")}));
    EXPECT_EQ(body["options"]["portal"]["id"].stringValue(), QStringLiteral("3"));
    EXPECT_EQ(body["options"]["reqCreate"]["id"].stringValue(), QStringLiteral("17"));
    EXPECT_EQ(body["options"]["portalWebFragments"]["portalPage"].stringValue(), QStringLiteral("CREATE_REQUEST"));
    grab(QStringLiteral("create-phone"));

    // A pull loads again without the centred spinner.
    bool spinnerStarted = false;
    QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] {});
    auto *pull = screen->refreshController;
    pull->pull();
    EXPECT_TRUE(pull->isRefreshing());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        spinnerStarted = spinnerStarted || screen->activityIndicatorView->isAnimating();
        return loads == 2;
    }, 10000));
    EXPECT_FALSE(spinnerStarted);
    EXPECT_FALSE(pull->isRefreshing());
    EXPECT_FALSE(screen->commonCreateFunc->isEdit);
    close();

    CreateFields *edit = open(true);
    EXPECT_EQ(edit->navigationItem()->rightBarButtonItem()->title(), text("edit"));
    int editLoads = 0;
    QObject::connect(edit, &CreateFields::formDefinitionLoaded, &context, [&] { ++editLoads; });
    ASSERT_TRUE(waitLoaded(edit, &editLoads));
    EXPECT_TRUE(edit->commonCreateFunc->isEdit) << "the engine sends a field cleared in an edit as null";
}

TEST_F(CreateFieldsUiTest, ACloudSiteAsksForTheUserTooAndNamesTheRequestTypeInItsFragments)
{
    cloudSite().addUser(kUser, kPassword);
    storeSite(cloudUrl());
    cloudSite().script("POST", kModels, Reply::json(R"({"reqCreate":{"projectId":"10001"}})"));
    CreateFields *screen = open();
    int loads = 0;
    QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] { ++loads; });
    ASSERT_TRUE(waitLoaded(screen, &loads));
    const auto sent = cloudSite().requestsTo(kModels);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(QByteArray::fromStdString(sent[0].body));
    EXPECT_EQ(body["models"], Json::fromStringList({QStringLiteral("user"), QStringLiteral("portal"),
                                                    QStringLiteral("reqCreate"), QStringLiteral("portalWebFragments")}));
    EXPECT_FALSE(body["options"].contains("portal"));
    const Json fragments = body["options"]["portalWebFragments"];
    EXPECT_EQ(fragments["portalId"].stringValue(), QStringLiteral("3"));
    EXPECT_EQ(fragments["requestTypeId"].stringValue(), QStringLiteral("17"));
    EXPECT_EQ(screen->projectId, QString()) << "a project id given as text is no project id";
    EXPECT_EQ(screen->createDescription->isVisible(), false) << "no form, no description";
}

// The page is the one a list shows for the same failure, the site's own message included.
TEST_F(CreateFieldsUiTest, AFailedLoadShowsThePageOfItsStatusAndRefreshLoadsAgain)
{
    struct Case {
        const char *what;
        Reply reply;
        const char *message;
        const char *image;
    };
    const std::vector<Case> cases = {
        {"500", Reply::empty(500), "internalServerError", "noInternet"},
        {"403", Reply::empty(403), "customerRequestsError", "customerRequestsError"},
        {"404 with the site's message", Reply::json(R"({"errorMessage":"The form was removed."})", 404),
         "The form was removed.", "customerRequestsError"},
        {"502", Reply::empty(502), "connectionTimedOut", "noInternet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        site.script("POST", kModels, c.reply);
        CreateFields *screen = open();
        ASSERT_TRUE(waitStatus(screen, text(c.message))) << screen->statusMessage().toStdString();
        EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
        EXPECT_EQ(alert(), nullptr);
        platform::StatusOverlay *overlay = platform::StatusOverlay::current(screen->scrollView);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->status().image.toImage(),
                  platform::Images::findPixmap(QString::fromUtf8(c.image), QSize(120, 120)).toImage());
        if (std::string(c.what) == "500")
            grab(QStringLiteral("error-phone"));
        auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), QStringLiteral("Refresh")));
        ASSERT_TRUE(refresh);
        site.clearScripts();
        int loads = 0;
        QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] { ++loads; });
        ASSERT_TRUE(UiDriver::click(refresh));
        ASSERT_TRUE(waitLoaded(screen, &loads));
        EXPECT_EQ(screen->statusMessage(), QString());
        EXPECT_EQ(site.requestsTo(kModels).size(), 2u);
        close();
    }
}

TEST_F(CreateFieldsUiTest, WithOnlyAUserNameStoredAnEndedSessionOffersToSignOut)
{
    services->defaults().setString(ReloginCredentials::userNameKey(), QString::fromUtf8(kUser));
    site.script("POST", kModels, Reply::empty(401));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }, 10000));
    EXPECT_EQ(alert()->alertTitle(), text("unAuthorizedError"));
    EXPECT_TRUE(site.requestsTo(kLogin).empty());
    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !CoreDataStack().fetchOrCreate<UserInfo>()->url; }, 10000));
}

// The form's load and another screen's call go out on an ended session; the other screen
// signs in again first, then the load's refusal arrives: the form is asked again with the
// new session, not told that the session ended.
TEST_F(CreateFieldsUiTest, ALateRefusalOfTheOldSessionAfterAnotherScreensReloginLoadsAgain)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    const HttpErrorHandler otherRefusal = refusalOfTheKeptSession();
    site.script("POST", kModels, Reply::empty(401).withDelay(1000), 1);
    CreateFields *screen = open();
    int loads = 0;
    QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] { ++loads; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(kModels).empty(); }, 10000));
    ASSERT_TRUE(anotherScreenSignsInAgain(otherRefusal));
    ASSERT_TRUE(waitLoaded(screen, &loads)) << screen->statusMessage().toStdString();
    EXPECT_EQ(screen->statusMessage(), QString());
    EXPECT_EQ(site.requestsTo(kLogin).size(), 1u);
    EXPECT_EQ(site.requestsTo(kModels).size(), 2u);
    EXPECT_EQ(alert(), nullptr);
}

// The keyring is locked when the form's load finds the session ended: the form shows the
// keyring's page a list shows, the session stays, and Refresh loads once the keyring is open.
TEST_F(CreateFieldsUiTest, AnEndedSessionWithTheKeyringLockedShowsTheKeyringsPage)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
    site.script("POST", kModels, Reply::empty(401), 1);
    CreateFields *screen = open();
    ASSERT_TRUE(waitStatus(screen, text("keychainUnavailable"))) << screen->statusMessage().toStdString();
    EXPECT_EQ(alert(), nullptr) << alert()->alertTitle().toStdString();
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
    EXPECT_TRUE(site.requestsTo(kLogin).empty());
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->url) << "the session stays";

    services->keychain().setFailure(std::nullopt);
    int loads = 0;
    QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] { ++loads; });
    auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), QStringLiteral("Refresh")));
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(UiDriver::click(refresh));
    ASSERT_TRUE(waitLoaded(screen, &loads));
    EXPECT_EQ(screen->statusMessage(), QString());
}

TEST_F(CreateFieldsUiTest, AnEndedSessionSignsInOnceThenLoadsAndAFurtherRefusalShowsThePage)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    site.script("POST", kModels, Reply::empty(401), 1);
    CreateFields *screen = open();
    int loads = 0;
    QObject::connect(screen, &CreateFields::formDefinitionLoaded, &context, [&] { ++loads; });
    ASSERT_TRUE(waitLoaded(screen, &loads));
    EXPECT_EQ(site.requestsTo(kLogin).size(), 1u);
    EXPECT_EQ(site.requestsTo(kModels).size(), 2u);
    EXPECT_EQ(screen->statusMessage(), QString());

    // Within the window after that sign-in the site keeps refusing: the page, no new sign-in.
    site.clearRequests();
    site.script("POST", kModels, Reply::empty(401));
    screen->loadForm(true);
    ASSERT_TRUE(waitStatus(screen, text("unAuthorizedError")));
    QTest::qWait(100);
    EXPECT_TRUE(site.requestsTo(kLogin).empty());
    EXPECT_EQ(site.requestsTo(kModels).size(), 1u);
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->url) << "a refusal is no sign-out";
    grab(QStringLiteral("unauthorized-phone"));
}

} // namespace
