#pragma once

#include "support/AppScreensSiteTest.h"

#include "app/MainStoryboard.h"
#include "details/Details.h"
#include "form/engine/AttachmentFieldRecord.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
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
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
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
#include <QTest>

#include <memory>
#include <set>
#include <string>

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
        screen->requestApi.webFormTimeoutMs = 1500;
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
