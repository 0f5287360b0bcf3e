#pragma once

#include "support/AppScreensSiteTest.h"

#include "app/MainStoryboard.h"
#include "details/Details.h"
#include "form/engine/AttachmentFieldRecord.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/fields/FieldChrome.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"
#include "support/UiDriver.h"

#include "AddonServiceRoutes.h"
#include "FakeSite.h"
#include "RequestCreateRoutes.h"
#include "UrlText.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The create screen of portal "2", request type "5" on the fake site, opened as the request
// types list opens it, for a signed-in customer.
class CreateScreenFixture : public AppScreensSiteTest {
protected:
    static inline const std::string kModels = "/rest/servicedesk/1/customer/models";
    static inline const std::string kWebForm = "/servicedesk/customer/portal/2/create/5";
    static inline const std::string kRestCreate = "/rest/servicedeskapi/request";
    static inline const std::string kEdit = "/rest/jsdutils/1.0/issue/edit";
    static inline const std::string kLogin = "/servicedesk/customer/user/login";
    static inline const std::string kPhotoWebForm = "/servicedesk/customer/portal/2/create/7";

    CreateScreenFixture() : AppScreensSiteTest(QSize(390, 760)) {}

    void SetUp() override
    {
        AppScreensSiteTest::SetUp();
        storeSite(serverUrl());
        signIn(site, QStringLiteral("127.0.0.1"));
    }

    // The session the app keeps after a sign-in on site.
    static void signIn(testsite::FakeSite &on, const QString &domain)
    {
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(on.createSession(kUser)));
        cookie.setDomain(domain);
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }

    // The cloud site instead, signed in, with the add-ons' cloud services at its own address.
    void useCloudSite()
    {
        storeSite(cloudUrl());
        signIn(cloudSite(), QString::fromLatin1(cloudhost::kHost));
        const std::string base = cloudSite().url(cloudhost::kHost);
        services->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                                 toQString(base + testsite::AddonServiceRoutes::kDataFeedServicePath));
        services->settings().set(QStringLiteral("formsCloudServiceURL"),
                                 toQString(base + testsite::AddonServiceRoutes::kFormsServicePath));
    }

    // The screen pushed over a list, as the request types list shows it.
    CreateFields *open(bool edit = false)
    {
        auto *screen = qobject_cast<CreateFields *>(app->screens().instantiate(QStringLiteral("createFields")));
        EXPECT_TRUE(screen);
        screen->portalId = portal;
        screen->serviceDeskId = QStringLiteral("2");
        screen->requestTypeId = requestType;
        if (edit) {
            screen->isEdit = true;
            screen->issueKey = QStringLiteral("SD-4");
            screen->reporterKey = QStringLiteral("jdoe");
        }
        screen->requestApi.creationTimeoutMs = 1500;
        navigation = new platform::NavigationController(new platform::ViewController);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        navigation->pushViewController(screen, false);
        return screen;
    }

    // The photo form with its summary typed and a photo the site holds already.
    CreateFields *openWithAPhoto()
    {
        requestType = QStringLiteral("7");
        CreateFields *screen = open();
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen, builds + 1));
        EXPECT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Broken screen")));
        auto *files = qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get());
        EXPECT_NE(files, nullptr);
        if (files) {
            CreateAttachmentObject photo;
            photo.fileName = QStringLiteral("photo.jpg");
            photo.tempId = QStringLiteral("temp-1");
            files->addItem(photo);
        }
        return screen;
    }

    // Waits for done while the transfer limit of the creation post to path (the limit open()
    // gives a form) runs out on the services' clock, once the site has the post: in tenths,
    // so what the site sends at once (a status line) arrives first and starts it again.
    bool waitOutTheCreationLimit(const std::string &path, const std::function<bool()> &done)
    {
        if (!QTest::qWaitFor([&] { return !site.requestsTo(path).empty(); }, 10000))
            return false;
        return QTest::qWaitFor([&] {
            services->clock().advance(150);
            return done();
        }, 10000);
    }

    bool waitBuilt(CreateFields *screen, int count = 1)
    {
        return QTest::qWaitFor(
            [&] { return builds >= count && !screen->isLoading() && !screen->activityIndicatorView->isAnimating(); },
            10000);
    }

    void countBuilds(CreateFields *screen)
    {
        QObject::connect(screen, &CreateFields::formBuilt, &context, [this] { ++builds; });
    }

    TextFieldWidget *textRow(CreateFields *screen, const QString &fieldId)
    {
        return UiDriver::findByName<TextFieldWidget>(screen->scrollView->viewport(), fieldId);
    }

    // Taps the field open and types into it, as a user does.
    bool typeInto(CreateFields *screen, const QString &fieldId, const QString &value)
    {
        TextFieldWidget *row = textRow(screen, fieldId);
        if (!row)
            return false;
        if (!row->textView()->isVisible() && !UiDriver::click(row->chrome()->labelTitle()))
            return false;
        return UiDriver::type(row->textView(), value);
    }

    QString shownText(CreateFields *screen, const QString &fieldId)
    {
        TextFieldWidget *row = textRow(screen, fieldId);
        return row ? row->textView()->text() : QStringLiteral("<no row>");
    }

    QStringList rowIds(CreateFields *screen)
    {
        QStringList ids;
        for (const auto &record : screen->commonCreateFunc->records())
            ids.append(record->id());
        return ids;
    }

    void pressCreate(CreateFields *screen) { screen->navigationItem()->rightBarButtonItem()->trigger(); }

    // Taps a single select open and picks the option at row, as a user does.
    bool chooseOption(CreateFields *screen, const QString &fieldId, int row)
    {
        auto *field = UiDriver::findByName<SingleSelectWidget>(screen->scrollView->viewport(), fieldId);
        if (!field || !UiDriver::click(field->chrome()->labelTitle()) || !waitAlert())
            return false;
        auto *list = qobject_cast<SingleSelectPopUp *>(alert()->contentViewController());
        if (!list || !QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000))
            return false;
        if (!UiDriver::click(list->tableView()->cellForRow({0, row})))
            return false;
        return QTest::qWaitFor([&] { return alert() == nullptr; }, 3000);
    }

    bool waitAlert() { return QTest::qWaitFor([&] { return alert() != nullptr; }, 10000); }

    // The request details screen the create screen presented, if any.
    Details *shownDetails(CreateFields *screen)
    {
        auto *container = qobject_cast<platform::NavigationController *>(screen->presentedViewController());
        return container ? qobject_cast<Details *>(container->topViewController()) : nullptr;
    }

    static platform::Json bodyOf(const testsite::RecordedRequest &request)
    {
        return platform::Json::parse(QByteArray::fromStdString(request.body));
    }

    struct Sent {
        testsite::RecordedRequest web;
        platform::Json restValues;
    };

    // Create pressed: once the request's screen shows, what the web form at webFormPath and
    // the REST call received, each sent once (nothing otherwise).
    std::optional<Sent> createOnce(CreateFields *screen, const std::string &webFormPath)
    {
        pressCreate(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000));
        const auto web = site.requestsTo(webFormPath);
        const auto rest = site.requestsTo(kRestCreate);
        EXPECT_EQ(web.size(), 1u);
        EXPECT_EQ(rest.size(), 1u);
        if (web.size() != 1 || rest.size() != 1)
            return std::nullopt;
        return Sent{web[0], bodyOf(rest[0])["requestFieldValues"]};
    }

    // A way of reading the form again, as readAgain takes it; happens false for none.
    struct ReadAgainWay {
        const char *what;
        bool happens;
        std::optional<int> refusal;
        bool overtaken = false;
    };
    // None, and every way readAgain knows.
    static const std::vector<ReadAgainWay> &readAgainWays()
    {
        static const std::vector<ReadAgainWay> ways{
            {"no reload", false, std::nullopt},
            {"pulled", true, std::nullopt},
            {"pulled, refused, then Refresh", true, 500},
            {"pulled, then signed in again", true, 401},
            {"pulled, signing in again, pulled again and overtaken", true, 401, true},
        };
        return ways;
    }

    // A screen opened afresh and built, with the site's requests and the builds counted
    // anew; none when it was not built.
    CreateFields *openAnew(testsite::FakeSite &on)
    {
        on.clearRequests();
        builds = 0;
        CreateFields *screen = open();
        countBuilds(screen);
        return waitBuilt(screen) ? screen : nullptr;
    }

    // Every screen over the window's root goes, the created request's too.
    bool closeAll()
    {
        platform::ViewController *root = window->rootViewController();
        root->dismiss(false);
        return QTest::qWaitFor([&] { return root->presentedViewController() == nullptr; }, 3000);
    }

    // Whether no data-feed field of the form is loading its options.
    static bool feedsIdle(CreateFields *screen);

    // The form as the site has it again: by a pull, by Refresh on the page of a read refused
    // with 500, or by the sign-in a read refused with 401 asks for (the caller scripts the
    // refusal). Overtaken: while that sign-in is on its way the user pulls again, and that
    // read is still unanswered when the sign-in's own read goes; only the newer one builds.
    void readAgain(CreateFields *screen, testsite::FakeSite &on, const std::optional<int> &refusal, bool overtaken)
    {
        // An earlier sign-in is long past: this one may sign in again.
        if (refusal == 401)
            services->clock().advance((CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
        const int before = builds;
        if (overtaken)
            on.hold("POST", kLogin);
        screen->refreshController->pull();
        if (overtaken) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return on.heldAnswers("POST", kLogin) == 1; }, 10000));
            on.hold("POST", kModels);
            screen->refreshController->pull();
            ASSERT_TRUE(QTest::qWaitFor([&] { return on.heldAnswers("POST", kModels) == 1; }, 10000));
            on.release("POST", kLogin);
            ASSERT_TRUE(QTest::qWaitFor([&] { return on.heldAnswers("POST", kModels) == 2; }, 10000));
            on.release("POST", kModels);
            ASSERT_TRUE(waitBuilt(screen, before + 1));
            QTest::qWait(50);
            ASSERT_TRUE(waitBuilt(screen, before + 1));
            EXPECT_EQ(builds, before + 1) << "the overtaken read builds nothing";
            return;
        }
        if (refusal == 500) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->statusMessage() == text("internalServerError"); }, 10000));
            auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), text("refresh")));
            ASSERT_NE(refresh, nullptr);
            ASSERT_TRUE(UiDriver::click(refresh));
        }
        ASSERT_TRUE(waitBuilt(screen, before + 1));
    }

    // The demo site's form read again the way given (nothing for none), its refusal scripted.
    void readDemoFormAgain(CreateFields *screen, const ReadAgainWay &way)
    {
        if (!way.happens)
            return;
        if (way.refusal)
            site.script("POST", kModels, testsite::Reply::empty(*way.refusal), 1);
        readAgain(screen, site, way.refusal, way.overtaken);
    }

    // The models of the demo site's form of the request type with a question "Do you
    // travel?" after its summary, whose "Yes" alone shows the fields ruled.
    std::string withTravelRule(const QStringList &ruled) const
    {
        using platform::Json;
        Json reqCreate = Json::parse(QByteArray::fromStdString(site.data("models/reqCreate-" + requestType.toStdString())));
        Json fields = Json::array();
        for (const Json &entry : reqCreate["fields"].elements()) {
            fields.append(entry);
            if (entry["fieldId"] == Json("summary"))
                fields.append(Json::parse(R"({"fieldId":"customfield_30","fieldType":"select","label":"Do you travel?",)"
                                          R"("required":false,"displayed":true,)"
                                          R"("values":[{"id":"7","value":"Yes"},{"id":"8","value":"No"}]})"));
        }
        reqCreate.set("fields", fields);
        Json related = Json::array();
        for (const QString &id : ruled)
            related.append(Json::object().set("fieldId", Json(id)).set("optionId", Json(7)).set("isRequired", Json(false)));
        const QString rule = QStringLiteral(R"({"form":[{"fieldId":"customfield_30","options":[{"optionId":7,"relatedFields":)")
                             + related.toText() + QStringLiteral("}]}]}");
        const Json panel = Json::object()
                               .set("key", Json("com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel"))
                               .set("html", Json(QStringLiteral("<div><script id=\"intensoExtenderJson\" "
                                                                "type=\"application/json\">")
                                                 + rule + QStringLiteral("</script></div>")));
        return Json::object()
            .set("xsrfToken", Json(QString::fromLatin1(testsite::RequestCreateRoutes::kXsrfToken)))
            .set("portal", Json::parse(QByteArray::fromStdString(site.data("models/portal-" + portal.toStdString()))))
            .set("reqCreate", reqCreate)
            .set("portalWebFragments", Json::object().set("footerPanels", Json::array().append(panel)))
            .dump()
            .toStdString();
    }

    // The names a web form sent with a value.
    static std::set<std::string> webNames(const testsite::RecordedRequest &request)
    {
        std::set<std::string> names;
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (!value.empty())
                names.insert(key);
        return names;
    }

    int builds = 0;
    // The portal the screen is opened for (its service desk stays "2").
    QString portal = QStringLiteral("2");
    QString requestType = QStringLiteral("5");
};

inline bool CreateScreenFixture::feedsIdle(CreateFields *screen)
{
    for (const auto &entry : screen->commonCreateFunc->records()) {
        auto *feed = dynamic_cast<NFeedFieldRecord *>(entry.get());
        if (feed && feed->isLoading())
            return false;
    }
    return true;
}
