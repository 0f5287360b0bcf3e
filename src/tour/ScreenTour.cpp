#include "ScreenTour.h"

#include "TourListScreen.h"
#include "TourCommentsScreen.h"
#include "TourFieldsScreen.h"
#include "form/engine/BundleFieldView.h"
#include "form/engine/CreateFunc.h"
#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/CascadingPopUp.h"
#include "form/fields/choice/CheckBox.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/choice/RadioBox.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/TextFieldMakers.h"
#include "form/screen/CreateFields.h"
#include "form/fields/text/NumberTextField.h"
#include "form/fields/text/TextFieldView.h"
#include "form/fields/text/TextViewView.h"
#include "site/Common.h"
#include "details/Comment.h"
#include "details/CommentTextDocument.h"
#include "details/CommonRequestActions.h"

#include "AddonServiceRoutes.h"
#include "FakeSite.h"
#include "app/AppDelegate.h"
#include "app/FLApplication.h"
#include "app/MainViewController.h"
#include "details/Details.h"
#include "platform/ui/ScreenRegistry.h"
#include "details/DetailsNavigationController.h"
#include "details/SharedWithActionSheet.h"
#include "details/SlaView.h"
#include "platform/ui/StackView.h"
#include "portals/CustomerServiceDeskPopUp.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalSearchResults.h"
#include "portals/CategoryPortalsView.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "portals/ServiceDeskPopUp.h"
#include "ui/DefaultPopUp.h"
#include "ui/ReadMoreTextView.h"
#include "ui/SearchView.h"
#include "ui/ScrollableSegmentedControl.h"
#include "platform/ui/ActivityIndicator.h"
#include "app/PlaceholderScreen.h"
#include "app/SwitcherScreen.h"
#include "CompanionRoutes.h"
#include "Reply.h"
#include "notifications/Notifications.h"
#include "platform/ui/RefreshControl.h"
#include "portals/AnnouncementViewController.h"
#include "portals/Portals.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/Profile.h"
#include "requests/RequestFilterMenus.h"
#include "requests/Requests.h"
#include "ui/AlertControllerExtension.h"
#include "ui/RequestFilterPopUp.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "site/UserDetails.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "session/LoginViewController.h"
#include "session/ResetPassword.h"
#include "session/SignUpLoginView.h"
#include "session/TextFieldsDesign.h"
#include "session/UrlValidationScreen.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>

#include <array>
#include <cstdio>

namespace {
QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

QString slug(const QString &s)
{
    QString out;
    for (const QChar c : s.toLower())
        out += c.isLetterOrNumber() ? c : u'-';
    while (out.contains(QStringLiteral("--")))
        out.replace(QStringLiteral("--"), QStringLiteral("-"));
    return out;
}

void typeInto(TextFieldsDesign *field, const QString &value)
{
    if (!field)
        return;
    field->textField->setFocus(Qt::MouseFocusReason);
    field->textField->selectAll();
    QTest::keyClick(field->textField, Qt::Key_Delete);
    if (!value.isEmpty())
        QTest::keyClicks(field->textField, value);
    field->textViewDidEndEditing();
}
} // namespace

struct ScreenTour::Session {
    QTemporaryDir folder;
    std::unique_ptr<platform::AppPaths> paths;
    platform::AppSettings settings;
    std::unique_ptr<platform::UserDefaults> defaults;
    platform::SystemClock clock;
    platform::HttpClient http;
    platform::MemoryKeychain keychain;
    platform::Services previous;
    std::unique_ptr<FLApplication> app;
    std::unique_ptr<AppDelegate> delegate;
};

ScreenTour::ScreenTour(QString outputDir) : outputDir_(std::move(outputDir))
{
    QDir().mkpath(outputDir_);
    site_ = std::make_unique<testsite::FakeSite>();
    site_->start(0);
    site_->addUser("demo", "demo");
    testsite::FakeSite::Options options;
    options.cloud = true;
    cloud_ = std::make_unique<testsite::FakeSite>(options);
    cloud_->start(0);
    cloud_->addUser("jane@example.com", "demo");
    serverUrl_ = QString::fromStdString(site_->url("127.0.0.1"));
    cloudUrl_ = QString::fromStdString(cloud_->url("localhost"));
    platform::Animations::setEnabled(false);
}

ScreenTour::~ScreenTour()
{
    quit();
    site_->stop();
    cloud_->stop();
}

bool ScreenTour::launch(const QString &language)
{
    session_ = std::make_unique<Session>();
    Session &s = *session_;
    s.paths = std::make_unique<platform::AppPaths>(s.folder.path() + QStringLiteral("/data"));
    s.defaults = std::make_unique<platform::UserDefaults>(s.folder.path() + QStringLiteral("/user-defaults.ini"));
    s.settings.set(QStringLiteral("cloudDomainSuffix"), QStringLiteral("localhost"));
    s.settings.set(QStringLiteral("identityServiceURL"), QStringLiteral("https://id.example.com"));
    platform::Services services;
    services.paths = s.paths.get();
    services.settings = &s.settings;
    services.defaults = s.defaults.get();
    services.clock = &s.clock;
    services.http = &s.http;
    services.keychain = &s.keychain;
    s.previous = platform::Services::install(services);
    s.defaults->setString(QStringLiteral("languageSelected"), language);

    s.app = std::make_unique<FLApplication>(*s.defaults, QStringList{language});
    s.delegate = std::make_unique<AppDelegate>();
    s.delegate->setNotificationCenter(std::make_unique<platform::UserNotificationCenter>(
        QDBusConnection(QStringLiteral("kelvaron-tour-no-bus"))));
    s.delegate->setBrowser([](const QUrl &) { return true; });
    s.app->setDelegate(s.delegate.get());
    s.app->start();
    const bool up = waitFor([this] {
        platform::Window *w = window();
        return w && w->rootViewController() && !qobject_cast<SwitcherScreen *>(w->rootViewController());
    });
    if (up) {
        window()->resize(device_.size);
        settle();
    }
    return up;
}

void ScreenTour::quit()
{
    if (!session_)
        return;
    session_->app->terminate();
    session_->delegate.reset();
    session_->app.reset();
    CoreDataStack::closeAll();
    platform::Services::install(session_->previous);
    session_.reset();
}

platform::Window *ScreenTour::window() const
{
    return session_ && session_->delegate ? session_->delegate->window() : nullptr;
}

platform::ViewController *ScreenTour::top() const { return window() ? window()->topLayer() : nullptr; }

void ScreenTour::settle(int ms)
{
    QTest::qWait(ms);
}

bool ScreenTour::waitFor(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

void ScreenTour::shoot(const QString &screen, const QString &state)
{
    settle();
    const QString file = QStringLiteral("%1-%2-%3-%4.png").arg(slug(screen), slug(state), device_.name, language_);
    if (!window()->grab().save(outputDir_ + u'/' + file))
        std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(file));
    shots_.append({file, screen, state, device_.name, language_});
    if (look_)
        look_(shots_.last(), window());
}

void ScreenTour::answerTopAlert()
{
    platform::AlertController *alert = platform::AlertController::topAlert(window());
    if (!alert)
        return;
    const QList<platform::AlertAction *> actions = alert->actions();
    platform::AlertAction *pick = actions.isEmpty() ? nullptr : actions.first();
    for (platform::AlertAction *a : actions)
        if (a->style() == platform::AlertAction::Style::Cancel)
            pick = a;
    if (pick)
        alert->triggerAction(pick);
    waitFor([this, alert] { return platform::AlertController::topAlert(window()) != alert; }, 3000);
}

bool ScreenTour::walk(const Device &device, const QString &language)
{
    device_ = device;
    language_ = language;
    platform::Device::setIdiomOverride(device.idiom);
    if (!launch(language)) {
        std::fprintf(stderr, "screens: the app did not start\n");
        return false;
    }
    siteScreen();
    serverSignIn();
    cloudSignIn();
    singleSignOn();
    signedIn();
    emptyPages();
    quit();
    platform::Device::setIdiomOverride(std::nullopt);
    return true;
}

void ScreenTour::siteScreen()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return;
    typeInto(site->urlTextField, QString());
    site->urlTextField->textField->clearFocus();
    shoot(QStringLiteral("Site screen"), QStringLiteral("empty"));

    typeInto(site->urlTextField, serverUrl_);
    site->urlTextField->textField->setFocus();
    shoot(QStringLiteral("Site screen"), QStringLiteral("filled, field focused"));

    site->activityIndicatorView->startAnimating();
    shoot(QStringLiteral("Site screen"), QStringLiteral("loading"));
    site->activityIndicatorView->stopAnimating();

    site->urlTextField->setErrorMessage(text("enterURL"));
    shoot(QStringLiteral("Site screen"), QStringLiteral("field in error state"));
    site->urlTextField->setErrorMessage(QString());

    // A port where nothing listens: the wrong-address alert.
    typeInto(site->urlTextField, QStringLiteral("http://127.0.0.1:9"));
    site->basicLogin();
    if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }))
        shoot(QStringLiteral("Site screen"), QStringLiteral("failure: no service desk"));
    answerTopAlert();

    // A bare host that answers only over http: the question before leaving https.
    typeInto(site->urlTextField, serverUrl_.mid(QStringLiteral("http://").size()));
    site->basicLogin();
    if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }))
        shoot(QStringLiteral("Site screen"), QStringLiteral("question: plain http"));
    answerTopAlert();
}

void ScreenTour::serverSignIn()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return;
    typeInto(site->urlTextField, serverUrl_);
    site->basicLogin();
    if (!waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }))
        return;
    auto *container = qobject_cast<SignUpLoginView *>(top());
    LoginViewController *signIn = container->loginView();
    settle(200);
    shoot(QStringLiteral("Sign-in, server"), QStringLiteral("empty"));

    signIn->loginWithPassword();
    if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000))
        shoot(QStringLiteral("Sign-in, server"), QStringLiteral("failure: missing password"));
    answerTopAlert();

    typeInto(signIn->userNameTextField, QStringLiteral("demo"));
    typeInto(signIn->passwordTextField, QStringLiteral("demo"));
    signIn->passwordTextField->textField->setFocus();
    shoot(QStringLiteral("Sign-in, server"), QStringLiteral("filled"));

    signIn->activityIndicatorView->startAnimating();
    shoot(QStringLiteral("Sign-in, server"), QStringLiteral("loading"));
    signIn->activityIndicatorView->stopAnimating();

    if (container->optionTarget()) {
        platform::Accessibility::press(container->loginSignupOption);
        settle(200);
        shoot(QStringLiteral("Sign-up, server"), QStringLiteral("empty"));
        platform::Accessibility::press(container->loginSignupOption);
        settle();
    }

    platform::Accessibility::press(signIn->forgetPasswordField);
    if (waitFor([this] { return qobject_cast<ResetPassword *>(top()) != nullptr; }, 3000)) {
        shoot(QStringLiteral("Password reset, server"), QStringLiteral("empty"));
        top()->dismiss(false);
        waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }, 3000);
    }
    container->backButtonPressed();
    waitFor([this] { return qobject_cast<UrlValidationScreen *>(top()) != nullptr; }, 3000);
}

void ScreenTour::cloudSignIn()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return;
    typeInto(site->urlTextField, cloudUrl_);
    site->basicLogin();
    if (!waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }))
        return;
    auto *container = qobject_cast<SignUpLoginView *>(top());
    LoginViewController *signIn = container->loginView();
    settle(200);
    shoot(QStringLiteral("Sign-in, cloud"), QStringLiteral("e-mail step"));

    typeInto(signIn->userNameTextField, QStringLiteral("jane@example.com"));
    signIn->loginButtonAction();
    if (waitFor([signIn] { return signIn->passwordTextField != nullptr; }))
        shoot(QStringLiteral("Sign-in, cloud"), QStringLiteral("password step"));

    if (container->optionTarget()) {
        platform::Accessibility::press(container->loginSignupOption);
        settle(200);
        shoot(QStringLiteral("Sign-up, cloud"), QStringLiteral("empty"));
        platform::Accessibility::press(container->loginSignupOption);
        settle();
    }
    platform::Accessibility::press(signIn->forgetPasswordField);
    if (waitFor([this] { return qobject_cast<ResetPassword *>(top()) != nullptr; }, 3000)) {
        shoot(QStringLiteral("Password reset, cloud"), QStringLiteral("empty"));
        top()->dismiss(false);
        waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }, 3000);
    }
    container->backButtonPressed();
    waitFor([this] { return qobject_cast<UrlValidationScreen *>(top()) != nullptr; }, 3000);
}

void ScreenTour::singleSignOn()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return;
    typeInto(site->urlTextField, serverUrl_ + QStringLiteral("/login.jsp"));
    site->singleSignOn();
    if (!waitFor([this] { return top() && !qobject_cast<UrlValidationScreen *>(top()); }, 5000))
        return;
    // Give the page a moment; the toolbar is what this stop shows.
    settle(2500);
    shoot(QStringLiteral("Single sign-on"), QStringLiteral("site page with toolbar"));
    top()->dismiss(false);
    waitFor([this] { return qobject_cast<UrlValidationScreen *>(top()) != nullptr; }, 3000);
}

void ScreenTour::signedIn()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return;
    typeInto(site->urlTextField, serverUrl_);
    site->basicLogin();
    if (!waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }))
        return;
    LoginViewController *signIn = qobject_cast<SignUpLoginView *>(top())->loginView();
    typeInto(signIn->userNameTextField, QStringLiteral("demo"));
    typeInto(signIn->passwordTextField, QStringLiteral("demo"));
    signIn->loginWithPassword();
    if (!waitFor([this] { return qobject_cast<MainViewController *>(window()->rootViewController()) != nullptr; }))
        return;
    auto *tabs = qobject_cast<MainViewController *>(window()->rootViewController());
    session_->app->setIconBadgeNumber(3);
    settle(200);
    shoot(QStringLiteral("Tab bar"), QStringLiteral("home, notifications badge"));
    homeTab(tabs);
    notificationsTab(tabs);
    requestsTab(tabs);
    tabs->setSelectedIndex(3);
    shoot(QStringLiteral("Tab bar"), QStringLiteral("profile selected"));
    tabs->setSelectedIndex(0);
    profileTab(tabs);

    if (auto *home = qobject_cast<platform::NavigationController *>(tabs->viewControllers().value(0))) {
        home->pushViewController(new PlaceholderScreen(text("requests")), false);
        shoot(QStringLiteral("Navigation bar"), QStringLiteral("pushed screen with back arrow"));
        home->popViewController(false);
        settle();
    }

    auto *alert = new platform::AlertController(text("unAuthorizedError"), text("unAuthorized"));
    alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    alert->addAction(text("login"), platform::AlertAction::Style::Default);
    tabs->present(alert, false);
    shoot(QStringLiteral("Alert"), QStringLiteral("two actions"));
    answerTopAlert();

    auto *sheet = new platform::AlertController(QString(), text("selectOption"),
                                                platform::AlertController::Style::ActionSheet);
    sheet->addAction(text("sharedWith"));
    sheet->addAction(text("reload"));
    sheet->addAction(text("sendLogFile"));
    sheet->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    tabs->present(sheet, false);
    shoot(QStringLiteral("Action sheet"), QStringLiteral("request actions"));
    answerTopAlert();
    requestDetails(tabs);
    requestTypes(tabs);
    portalSearch(tabs);
    comments(tabs);
    formFields(tabs);
    bundleRows(tabs);
    choiceFields(tabs);
    createForm(tabs);
    cloudAddonForm(tabs);
    multiSelectFields(tabs);
    inlineChoiceFields(tabs);
}

void ScreenTour::requestDetails(platform::ViewController *presenter)
{
    struct Stop {
        const char *key;
        bool comment;
    };
    for (const Stop stop : {Stop{"DESK-1", false}, Stop{"DESK-404", false}, Stop{"DESK-1", true}}) {
        auto *navigation = session_->app->screens().instantiateAs<DetailsNavigationController>(
            QStringLiteral("detailsNavigationController"));
        auto *screen = navigation ? qobject_cast<Details *>(navigation->topViewController()) : nullptr;
        if (!screen)
            return;
        screen->issueKey = QString::fromLatin1(stop.key);
        screen->portalId = QStringLiteral("1");
        screen->isComment = stop.comment;
        presenter->present(navigation, false);
        const bool filled = QString::fromLatin1(stop.key) == QStringLiteral("DESK-1");
        if (filled && !stop.comment)
            shoot(QStringLiteral("Request details"), QStringLiteral("loading"));
        waitFor([screen] { return !screen->activityIndicatorView->isAnimating() && screen->loadGeneration() > 0; });
        settle(300);
        if (stop.comment) {
            shoot(QStringLiteral("Request details"), QStringLiteral("comment entry"));
        } else if (filled) {
            shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab"));
            QWidget *lastSla = nullptr;
            for (QWidget *row : screen->detailStackView->arrangedSubviews())
                if (qobject_cast<SlaView *>(row))
                    lastSla = row;
            if (lastSla) {
                screen->scrollView->ensureWidgetVisible(lastSla, 0, 0);
                settle(100);
                shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, SLAs of each state"));
            }
            QScrollBar *bar = screen->scrollView->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
            shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, field values"));
            bar->setValue(bar->maximum());
            shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, pending approval"));
            screen->scrollView->verticalScrollBar()->setValue(0);
            requestActions(screen);
            screen->segmentController->setSelectedSegmentIndex(1);
            settle(300);
            shoot(QStringLiteral("Request details"), QStringLiteral("activities tab"));
            screen->scrollView->verticalScrollBar()->setValue(screen->scrollView->verticalScrollBar()->maximum());
            settle(300);
            shoot(QStringLiteral("Request details"), QStringLiteral("activities tab, end of the stream"));
        } else {
            shoot(QStringLiteral("Request details"), QStringLiteral("error page: no such request"));
        }
        navigation->dismiss(false);
        settle();
    }
}

void ScreenTour::requestActions(Details *screen)
{
    // The request's transitions, the comment screen of one (left without sending, so the
    // tour's request keeps them), the share-with picker and the share sheet of its link.
    const auto topAlert = [this] { return platform::AlertController::topAlert(window()); };
    CommonRequestActions::loadTransitions(screen, screen->activityIndicatorView, screen->issueKey);
    if (waitFor([topAlert] { return topAlert() && qobject_cast<DefaultPopUp *>(topAlert()->contentViewController()); }, 5000)) {
        shoot(QStringLiteral("Transitions"), QStringLiteral("list of the request's transitions"));
        auto *list = qobject_cast<DefaultPopUp *>(topAlert()->contentViewController());
        list->didSelectRow(list->tableView(), {0, 1});
        platform::NavigationController *navigation = screen->navigationController();
        if (waitFor([navigation] { return qobject_cast<Comment *>(navigation->topViewController()) != nullptr; }, 3000)) {
            shoot(QStringLiteral("Transition comment"), QStringLiteral("empty, placeholder shown"));
            navigation->popViewController(false);
            settle();
        }
    }
    CommonRequestActions::showActionSheet(screen->issueKey, screen->activityIndicatorView, screen, {});
    if (waitFor([topAlert] {
            auto *picker = topAlert() ? qobject_cast<SharedWithActionSheet *>(topAlert()->contentViewController()) : nullptr;
            return picker && !picker->isSearching() && !picker->rows().isEmpty();
        }, 5000)) {
        auto *picker = qobject_cast<SharedWithActionSheet *>(topAlert()->contentViewController());
        picker->didSelectRow(picker->tableView(), {0, 0});
        settle(300);
        shoot(QStringLiteral("Share-with picker"), QStringLiteral("people and an organisation, one ticked"));
    }
    answerTopAlert();
    CommonRequestActions::shareRequestLink(screen->issueKey, screen->portalId, screen);
    if (waitFor([topAlert] { return topAlert() != nullptr; }, 3000))
        shoot(QStringLiteral("Share sheet"), QStringLiteral("the request's link"));
    answerTopAlert();
}

void ScreenTour::homeTab(platform::TabBarController *tabs)
{
    tabs->setSelectedIndex(0);
    auto *navigation = qobject_cast<platform::NavigationController *>(tabs->viewControllers().value(0));
    auto *home = navigation ? qobject_cast<Portals *>(navigation->viewControllers().value(0)) : nullptr;
    if (!home)
        return;
    auto reload = [this, home] {
        bool done = false;
        QObject guard;
        QObject::connect(home, &Portals::listLoadFinished, &guard, [&done] { done = true; });
        home->refreshController->pull();
        waitFor([&done] { return done; });
        settle(300);
    };
    waitFor([home] { return home->tableViewList->numberOfRows(0) > 0; });
    settle(300);
    shoot(QStringLiteral("Home tab"), QStringLiteral("portals with help-centre header and site switch"));

    // The help-centre search from the tab itself: its results take the list's place.
    if (PortalSearchController *search = home->searchController) {
        bool found = false;
        QObject guard;
        QObject::connect(search->searchResultsController(), &PortalSearchResults::searchFinished, &guard,
                         [&found] { found = true; });
        search->searchBar()->setText(QStringLiteral("vpn"));
        search->searchResultsController()->output();
        waitFor([&found] { return found; });
        settle(300);
        shoot(QStringLiteral("Home tab"), QStringLiteral("searching the help centre for vpn"));
        search->end();
        settle();
    }

    // The theming add-on's layout: highlight cards above the help centre's portals and
    // categories, with banners behind the announcement icon.
    const std::string theme = R"({"key":"global","name":"Kelvaron Help Center","globalJsdThemingActivated":true,)"
        R"("sites":[{"key":"global","name":"Kelvaron Help Center"},{"key":"hr","name":"People & HR"}],)"
        R"("structures":[{"name":"Kelvaron Help Center","layout":{"groups":[)"
        R"({"sections":[{"modules":[{"type":"navhighlight","parameters":{"primary-text":"New here? Start with the onboarding guide",)"
        R"("href":"https://example.com/onboarding","card-item-0-bg-image":"/servicedesk/customer/portal/1/logo"}}]}]},)"
        R"({"sections":[{"modules":[{"type":"navcards"}]}]}]},)"
        R"("children":[{"itemType":"JSD","dataId":1,"name":"IT Support"},{"itemType":"JSD","dataId":2,"name":"Human Resources"},)"
        R"({"type":"SECTION","name":"Hardware and devices","url":"/plugins/servlet/desk/category/hw"},)"
        R"({"itemType":"LINK","name":"Company handbook","url":"https://example.com/handbook"}]}],)"
        R"("user":{"userGroups":["jira-servicedesk-users"]},"announcementBanners":[)"
        R"({"published":true,"id":21,"type":"warning","content":"The VPN gateway is replaced on Saturday: expect short outages.","closeable":true},)"
        R"({"published":true,"id":22,"type":"info","content":"New laptops can be ordered from the IT portal.","closeable":true},)"
        R"({"published":true,"id":23,"type":"alert","content":"Phishing mails claim to come from payroll. Do not open them.","closeable":false}]})";
    site_->script("GET", "/rest/refinedtheme-jsd/latest/client/site/global", testsite::Reply::json(theme));
    reload();
    shoot(QStringLiteral("Home tab"), QStringLiteral("theming layout with highlight card and announcements"));

    home->showAnnouncements();
    if (waitFor([navigation] { return qobject_cast<AnnouncementViewController *>(navigation->topViewController()) != nullptr; },
                3000)) {
        shoot(QStringLiteral("Announcements"), QStringLiteral("warning, information and alert banners"));
        navigation->popViewController(false);
        settle();
    }
    site_->clearScripts();
    reload();
    categories(navigation);
}

void ScreenTour::categories(platform::NavigationController *navigation)
{
    struct Stop {
        const char *key;
        const char *title;
        const char *state;
    };
    const std::string categoryApi = "/rest/refinedtheme-jsd/latest/client/category/";
    site_->script("GET", categoryApi + "missing",
                  testsite::Reply::json(R"({"category":{"id":99},"structures":[{"id":1,"children":[{"id":5}]}]})"));
    site_->script("GET", categoryApi + "broken", testsite::Reply::html("<html><body>Internal error</body></html>", 500));
    for (const Stop stop : {Stop{"cat1", "Getting started", "items with banner"},
                            Stop{"cat2", "Onboarding", "layout card and items"},
                            Stop{"missing", "Somewhere else", "no portals"}, Stop{"broken", "Broken", "failure"}}) {
        auto *category = session_->app->screens().instantiateAs<CategoryPortalsView>(QStringLiteral("categoryPortalsView"));
        if (!category)
            return;
        category->categoryLink = serverUrl_ + QStringLiteral("/plugins/servlet/desk/category/") + QString::fromLatin1(stop.key);
        category->setTitle(QString::fromLatin1(stop.title));
        navigation->pushViewController(category, false);
        if (QByteArray(stop.key) == "cat1")
            shoot(QStringLiteral("Category"), QStringLiteral("loading"));
        waitFor([category] { return category->shownGeneration() > 0 && !category->activityIndicatorView->isAnimating(); });
        settle(600);
        shoot(QStringLiteral("Category"), QString::fromLatin1(stop.state));
        navigation->popViewController(false);
        settle();
    }
    site_->clearScripts();
}

bool ScreenTour::walkProfile(const Device &device, const QString &language)
{
    device_ = device;
    language_ = language;
    platform::Device::setIdiomOverride(device.idiom);
    if (!launch(language)) {
        std::fprintf(stderr, "screens: the app did not start\n");
        return false;
    }
    if (platform::TabBarController *tabs = signInToTabs())
        profileTab(tabs);
    quit();
    platform::Device::setIdiomOverride(std::nullopt);
    return true;
}

platform::TabBarController *ScreenTour::signInToTabs()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return nullptr;
    typeInto(site->urlTextField, serverUrl_);
    site->basicLogin();
    if (!waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }))
        return nullptr;
    LoginViewController *signIn = qobject_cast<SignUpLoginView *>(top())->loginView();
    typeInto(signIn->userNameTextField, QStringLiteral("demo"));
    typeInto(signIn->passwordTextField, QStringLiteral("demo"));
    signIn->loginWithPassword();
    if (!waitFor([this] { return qobject_cast<MainViewController *>(window()->rootViewController()) != nullptr; }))
        return nullptr;
    return qobject_cast<MainViewController *>(window()->rootViewController());
}

void ScreenTour::profileTab(platform::TabBarController *tabs)
{
    auto *navigation = qobject_cast<platform::NavigationController *>(tabs->viewControllers().value(3));
    if (!navigation)
        return;
    const auto user = CoreDataStack().fetchOrCreate<UserDetails>();
    user->userInfodisplayName = QStringLiteral("Demo Customer");
    user->userInfoemail = QStringLiteral("demo.customer@example.com");
    user->isNotificationEnabled = false;
    user->switchIsOn = false;
    site_->route("GET", "/kelvaron-version.json", [](const testsite::RecordedRequest &) {
        return testsite::Reply::json(
            R"({"version":"99.0.0","releaseNotes":"Faster lists.","productName":"Kelvaron","pageURL":"https://example.com/get"})");
    });
    session_->settings.set(QStringLiteral("updateCheckURL"), QString());
    tabs->setSelectedIndex(3);
    auto *profile = qobject_cast<Profile *>(navigation->topViewController());
    if (!profile || !waitFor([profile] { return profile->isAppeared(); }))
        return;
    settle(300);
    shoot(QStringLiteral("Profile"), QStringLiteral("switch off"));

    tabs->setSelectedIndex(0);
    user->isNotificationEnabled = true;
    session_->settings.set(QStringLiteral("updateCheckURL"), serverUrl_ + QStringLiteral("/kelvaron-version.json"));
    tabs->setSelectedIndex(3);
    waitFor([profile] { return profile->isAppeared() && profile->showsUpdateMark(); });
    settle(200);
    shoot(QStringLiteral("Profile"), QStringLiteral("switch on, update mark"));
    session_->settings.set(QStringLiteral("updateCheckURL"), QString());

    // The shipped languages, then the translation add-on's list.
    auto openLanguages = [this, profile]() -> LanguagesSuggestionViewController * {
        profile->didSelectRow(profile->tableView, {0, Profile::LanguageRow});
        LanguagesSuggestionViewController *screen = nullptr;
        waitFor([&] {
            auto *presented = qobject_cast<platform::NavigationController *>(profile->presentedViewController());
            screen = presented ? qobject_cast<LanguagesSuggestionViewController *>(presented->topViewController()) : nullptr;
            return screen && screen->isAppeared();
        });
        return screen;
    };
    LanguagesSuggestionViewController *languages = openLanguages();
    if (!languages)
        return;
    settle(200);
    shoot(QStringLiteral("Languages"), QStringLiteral("shipped languages"));
    languages->goBack();
    waitFor([profile] { return !profile->presentedViewController(); });

    session_->defaults->setBool(QStringLiteral("translationForeJiraExists"), true);
    site_->route("POST", "/rest/intenso/translation/1.0/configuration/languages", [](const testsite::RecordedRequest &) {
        return testsite::Reply::json(
            R"({"languageSwitcherLanguages":{"en_US":"English","de_DE":"Deutsch","pt_BR":"Português","nl_NL":"Nederlands","ja_JP":"日本語"}})");
    });
    site_->routePrefix("POST", "/rest/intenso/translation/1.0/configuration/setLanguage/",
                       [](const testsite::RecordedRequest &) { return testsite::Reply::json("{}"); });
    languages = openLanguages();
    if (!languages)
        return;
    waitFor([languages] { return languages->tableView->numberOfRows(0) > 0; });
    settle(200);
    shoot(QStringLiteral("Languages"), QStringLiteral("the add-on's languages"));
    const int portuguese = int(languages->languages.indexOf(QStringLiteral("pt_BR")));
    if (portuguese >= 0) {
        languages->didSelectRow(languages->tableView, {0, portuguese});
        if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; })) {
            shoot(QStringLiteral("Languages"), QStringLiteral("alert: languageNotSupported"));
            // Leaving the alert without an answer keeps the current language.
            platform::AlertController::topAlert(window())->dismiss(false);
            settle();
        }
    }
    session_->defaults->setBool(QStringLiteral("translationForeJiraExists"), false);
    languages->goBack();
    waitFor([profile] { return !profile->presentedViewController(); });
    tabs->setSelectedIndex(0);
}

void ScreenTour::requestTypes(platform::ViewController *presenter)
{
    struct Stop {
        const char *portal;
        const char *title;
        const char *state;
    };
    for (const Stop stop : {Stop{"1", "IT SUPPORT", "grouped, portal announcement"},
                            Stop{"2", "HUMAN RESOURCES", "theming banner"}, Stop{"9", "NO SUCH PORTAL", "empty"}}) {
        auto *navigation = session_->app->screens().instantiateAs<RequestTypesNavigationController>(
            QStringLiteral("requestTypesNavigationController"));
        RequestList *list = navigation ? navigation->requestList() : nullptr;
        if (!list)
            return;
        list->portalId = QString::fromLatin1(stop.portal);
        list->setTitle(QString::fromLatin1(stop.title));
        presenter->present(navigation, false);
        if (QByteArray(stop.portal) == "1")
            shoot(QStringLiteral("Request types"), QStringLiteral("loading"));
        waitFor([list] { return list->shownGeneration() > 0 && !list->activityIndicatorView->isAnimating(); });
        settle(600);
        shoot(QStringLiteral("Request types"), QString::fromLatin1(stop.state));
        if (QByteArray(stop.portal) == "1") {
            ReadMoreTextView *description = list->requestDescription;
            const QRectF more = description->readMoreToggleRect();
            if (!more.isNull()) {
                QTest::mouseClick(description, Qt::LeftButton, {}, more.center().toPoint());
                settle(300);
                shoot(QStringLiteral("Request types"), QStringLiteral("description read in full"));
            }
            list->showGroupName(0);
            if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000))
                shoot(QStringLiteral("Request types"), QStringLiteral("group name shown whole"));
            answerTopAlert();
            list->openCreateForm({0, 0});
            settle(300);
            shoot(QStringLiteral("Create form"), QStringLiteral("opened from a request type"));
        }
        navigation->dismiss(false);
        settle();
    }

    auto *popUp = new ServiceDeskPopUp;
    const QList<std::array<const char *, 4>> portals = {
        {"1", "IT", "IT Support", "/rest/api/2/universal_avatar/view/type/project/id/10"},
        {"2", "HR", "Human Resources", "/rest/api/2/universal_avatar/view/type/project/id/11"},
        {"3", "FAC", "Facilities and Workplace Services", nullptr}};
    for (const auto &p : portals) {
        PortalDataHolder row;
        row.portalId = QString::fromLatin1(p[0]);
        row.projectKey = QString::fromLatin1(p[1]);
        row.projectName = QString::fromLatin1(p[2]);
        if (p[3])
            row.logoUrl = QString::fromLatin1(p[3]);
        popUp->arrayPortals.append(row);
    }
    popUp->checkedValues = popUp->arrayPortals.at(1);
    auto *holder = new platform::NavigationController(popUp);
    presenter->present(holder, false);
    settle(600);
    shoot(QStringLiteral("Service-desk pick list"), QStringLiteral("with the chosen portal"));
    QTest::keyClicks(popUp->searchView()->searchBar(), QStringLiteral("it"));
    settle(300);
    shoot(QStringLiteral("Service-desk pick list"), QStringLiteral("filtered"));
    holder->dismiss(false);
    settle();
}

void ScreenTour::portalSearch(platform::ViewController *presenter)
{
    auto *results = session_->app->screens().instantiateAs<PortalSearchResults>(QStringLiteral("portalSearchResults"));
    if (!results)
        return;
    auto *navigation = new platform::NavigationController(results);
    results->setTitle(text("search"));
    presenter->present(navigation, false);
    settle(300);
    shoot(QStringLiteral("Help-centre search"), QStringLiteral("empty"));
    struct Stop {
        const char *text;
        const char *state;
        bool fail;
    };
    for (const Stop stop : {Stop{"printer", "filled", false}, Stop{"zzzz", "nothing found", false},
                            Stop{"printer", "both searches failed", true}}) {
        if (stop.fail) {
            site_->script("GET", "/rest/servicedesk/knowledgebase/latest/articles/shared/search", testsite::Reply::empty(500), 1);
            site_->script("GET", "/rest/servicedesk/search/1/search/request-type", testsite::Reply::empty(500), 1);
        }
        {
            const QSignalBlocker quiet(results->searchBar);
            results->searchBar->setText(QString::fromLatin1(stop.text));
        }
        results->searchText = QString::fromLatin1(stop.text);
        results->output();
        if (QByteArray(stop.state) == "filled")
            shoot(QStringLiteral("Help-centre search"), QStringLiteral("loading"));
        waitFor([results] { return !results->activityIndicatorView->isAnimating(); });
        settle(500);
        shoot(QStringLiteral("Help-centre search"), QString::fromLatin1(stop.state));
        if (QByteArray(stop.state) == "filled") {
            results->tableView->scrollToRow({1, 0}, platform::TableView::ScrollPosition::Top);
            settle(300);
            shoot(QStringLiteral("Help-centre search"), QStringLiteral("articles"));
        }
    }
    navigation->dismiss(false);
    settle();

    auto *popUp = new CustomerServiceDeskPopUp;
    const QList<std::array<const char *, 4>> types = {
        {"11", "Printer or scanner problem", "Something is wrong with a printer or scanner.", "10500"},
        {"12", "Order printer ink", "Toner and ink cartridges for office printers.", "10501"},
        {"21", "Book a meeting room", "Rooms for more than ten people.", nullptr}};
    QList<RequestListDataHolder> hardware;
    QList<RequestListDataHolder> rooms;
    for (const auto &t : types) {
        RequestListDataHolder row;
        row.id = QString::fromLatin1(t[0]);
        row.name = QString::fromLatin1(t[1]);
        row.introHtml = platform::AttributedString(QString::fromLatin1(t[2]));
        if (t[3])
            row.icon = QString::fromLatin1(t[3]);
        (row.id->startsWith(u'1') ? hardware : rooms).append(row);
    }
    popUp->requestListDataArray = {hardware, rooms};
    popUp->sectionGroupName = {QStringLiteral("Hardware"), QStringLiteral("Facilities")};
    popUp->checkedValues = hardware.at(1);
    auto *holder = new platform::NavigationController(popUp);
    presenter->present(holder, false);
    settle(600);
    shoot(QStringLiteral("Request-type pick list"), QStringLiteral("with the chosen request type"));
    QTest::keyClicks(popUp->searchViewer->searchBar(), QStringLiteral("ink"));
    settle(300);
    shoot(QStringLiteral("Request-type pick list"), QStringLiteral("filtered, a section without matches"));
    holder->dismiss(false);
    settle();
}

void ScreenTour::comments(platform::ViewController *presenter)
{
    // Server site: relative links and pictures made absolute, linked files with their
    // thumbnail and marks after the text.
    auto *server = new TourCommentsScreen(text("activities"));
    auto *navigation = new platform::NavigationController(server);
    presenter->present(navigation, false);
    CommentDetailView *first = server->addComment(
        QStringLiteral("Jane Doe"),
        QStringLiteral("<p>The printer on floor 3 is jammed again, see <a href=\"/browse/DESK-1\">DESK-1</a>. "
                       "Here is what the panel shows:</p><p><img src=\"/secure/attachment/10100/panel.png\"></p>"
                       "<p>Attached: <a href=\"/secure/attachment/10101/tray.png\">tray.png</a>, "
                       "<a href=\"/secure/attachment/10102/report.pdf\">report.pdf</a>, "
                       "<a href=\"/secure/attachment/10103/noise.mov\">noise.mov</a> and "
                       "<a href=\"/secure/attachment/10104/voicemail.m4a\">voicemail.m4a</a>.</p>"));
    server->addComment(QStringLiteral("Demo Customer"),
                       QStringLiteral("<p>Thanks! Our guide is at <a class=\"external-link\" "
                                      "href=\"https://example.com/printers\">example.com/printers</a>, or write to "
                                      "<a href=\"mailto:help@example.com\">help@example.com</a>.</p>"));
    waitFor([first] { return first->linkPreviewsFinished() && first->textDocument()->picturesPending() == 0; }, 8000);
    settle(300);
    shoot(QStringLiteral("Comments"), QStringLiteral("server site: thumbnail, PDF, video and sound marks"));

    // A tapped PDF is downloaded once and read in the app.
    bool previewed = false;
    QObject::connect(first, &CommentDetailView::previewShown, first,
                     [&previewed](CommentDetailView::Preview, const QUrl &) { previewed = true; });
    first->openLink(QUrl(serverUrl_ + QStringLiteral("/secure/attachment/10102/report.pdf")));
    if (waitFor([&previewed] { return previewed; }, 8000)) {
        settle(500);
        shoot(QStringLiteral("Comments"), QStringLiteral("PDF attachment opened"));
        if (platform::ViewController *pdf = navigation->presentedViewController())
            pdf->dismiss(false);
        settle();
    }
    navigation->dismiss(false);
    settle();

    // Cloud site: attachment pictures from the media service with the request's token, an
    // embedded video as a plain link.
    auto cloudSite = std::make_shared<UserInfo>();
    cloudSite->url = cloudUrl_;
    CommentDetailView::Media media;
    media.mediaFiles = QList<platform::Json>{
        platform::Json::parse(R"({"attachmentId":10001,"attachmentMediaApiId":"m1"})"),
        platform::Json::parse(R"({"attachmentId":10002,"attachmentMediaApiId":"m2"})"),
        platform::Json::parse(R"({"attachmentId":10003,"attachmentMediaApiId":"m3"})")};
    media.endpointUrl = cloudUrl_ + QStringLiteral("/media");
    media.token = QStringLiteral("read-token");
    media.clientId = QStringLiteral("kelvaron");
    auto *cloud = new TourCommentsScreen(text("activities"));
    auto *cloudNavigation = new platform::NavigationController(cloud);
    presenter->present(cloudNavigation, false);
    CommentDetailView *photo = cloud->addComment(
        QStringLiteral("Jane Doe"),
        QStringLiteral("<p>The new badge photo: <a href=\"/secure/attachment/10001/photo.png\">"
                       "<img src=\"/secure/thumbnail/10001/photo.png\"></a></p>"
                       "<p>And the screen right after the logo:</p><p><img src=\"/secure/attachment/10003/screen.png\"></p>"
                       "<p><object><embed src=\"/secure/attachment/10002/startup.mp4\"></object></p>"
                       "<p>The quote is in <a href=\"/secure/attachment/10004/quote.pdf\">quote.pdf</a>.</p>"),
        media, cloudSite);
    waitFor([photo] { return photo->linkPreviewsFinished() && photo->textDocument()->picturesPending() == 0; }, 8000);
    settle(300);
    shoot(QStringLiteral("Comments"), QStringLiteral("cloud site: media thumbnails, a video link and a PDF mark"));
    cloudNavigation->dismiss(false);
    settle();
}

void ScreenTour::notificationsTab(platform::TabBarController *tabs)
{
    auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().value(2));
    auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
    if (!navigation)
        return;
    const auto user = CoreDataStack().fetchOrCreate<UserDetails>();
    if (!user->userInfokey)
        user->userInfokey = QStringLiteral("demo");
    std::string history = "[";
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const char *titles[] = {"Printer on floor 3 is jammed", "VPN access for the new laptop", "Broken monitor cable",
                            "Parking badge", "Access to the sales share", "New phone"};
    for (int i = 0; i < 6; ++i)
        history += (i ? "," : "") + std::string(R"({"issueKey":"DEMO-)") + std::to_string(i + 1)
                   + R"(","notificationTitle":")" + titles[i]
                   + R"(","notificationMessage":"Jane Doe commented: we are on it and will update you shortly.","portalId":1,"notificationDate":)"
                   + std::to_string(now - (i * 3 + 1) * 3600000LL) + "}";
    site_->companion().setHistory(user->userInfokey->toStdString(),
                                  history + "]");
    tabs->setSelectedIndex(2);
    auto *list = qobject_cast<Notifications *>(navigation->topViewController());
    if (!list)
        return;
    waitFor([list] { return !list->isLoadingFirstPage() && list->tableView->numberOfRows(0) > 0; });
    settle(300);
    shoot(QStringLiteral("Notifications"), QStringLiteral("new rows tinted"));

    site_->script("GET", std::string(testsite::CompanionRoutes::kServletPrefix) + "/NotificationsHistory",
                  testsite::Reply::json("[]", 200), 1);
    list->reloadNotifications();
    list->notificationArrayDataHolder.clear();
    list->tableView->reloadData();
    shoot(QStringLiteral("Notifications"), QStringLiteral("loading"));
    waitFor([list] { return !list->isLoadingFirstPage(); });
    settle(200);
    shoot(QStringLiteral("Notifications"), QStringLiteral("empty"));

    site_->script("GET", std::string(testsite::CompanionRoutes::kServletPrefix) + "/NotificationsHistory",
                  testsite::Reply::empty(404), 1);
    list->reloadNotifications();
    waitFor([list] { return !list->isLoadingFirstPage(); });
    settle(200);
    shoot(QStringLiteral("Notifications"), QStringLiteral("failure: addOnIsNotInstalled"));
    tabs->setSelectedIndex(0);
}

void ScreenTour::requestsTab(platform::TabBarController *tabs)
{
    auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().value(1));
    auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
    if (!navigation)
        return;
    tabs->setSelectedIndex(1);
    auto *list = qobject_cast<Requests *>(navigation->topViewController());
    if (!list)
        return;
    const std::string models = "/rest/servicedesk/1/customer/models";
    auto idle = [list] { return !list->isLoading(); };
    waitFor([list] { return !list->isLoading() && list->tableView->numberOfRows(0) > 0; });
    settle(600);
    shoot(QStringLiteral("Requests"), QStringLiteral("filled"));

    // The four filter menus, each as it opens.
    const QList<QPair<QPushButton *, QString>> menus = {{list->buttonRequestListTitle, QStringLiteral("list type menu")},
                                                        {list->buttonRequestStatus, QStringLiteral("status menu")},
                                                        {list->buttonCreatedWith, QStringLiteral("created-by menu")},
                                                        {list->buttonRequestType, QStringLiteral("request-type menu")}};
    for (const auto &[button, state] : menus) {
        if (!button)
            continue;
        button->click();
        waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000);
        settle(300);
        shoot(QStringLiteral("Requests"), state);
        answerTopAlert();
    }
    // Several statuses at once, as a cloud site offers them: one preselected, one ticked.
    {
        auto *sheet = new platform::AlertController(QString(), QString(), platform::AlertController::Style::ActionSheet);
        RequestFilterPopUp *pickList = AlertControllerExtension::setRequestFilterPopUp(
            sheet, RequestFilterMenus::statusRows(true), {Requests::openStatusRow()}, true, {});
        sheet->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
        platform::ViewController::presentOnRootViewController(sheet, false, {}, false);
        settle(200);
        if (pickList && pickList->tableView()->numberOfRows(0) > 1) {
            const platform::IndexPath closed{0, 1};
            pickList->tableView()->selectRow(closed);
            pickList->didSelectRow(pickList->tableView(), closed);
        }
        settle(200);
        shoot(QStringLiteral("Requests"), QStringLiteral("status menu, several ticked"));
        answerTopAlert();
    }

    site_->script("POST", models, testsite::Reply::json(R"({"allReqFilter":{"requests":[],"totalPages":0,"selectedPage":1}})")
                                      .withDelay(1500),
                  1);
    list->requestArrayDataHolder.clear();
    list->tableView->reloadData();
    list->reloadForChoice();
    shoot(QStringLiteral("Requests"), QStringLiteral("loading"));
    waitFor(idle);
    settle(200);
    shoot(QStringLiteral("Requests"), QStringLiteral("empty"));

    site_->script("POST", models, testsite::Reply::empty(500), 1);
    list->reloadForChoice();
    waitFor(idle);
    settle(200);
    shoot(QStringLiteral("Requests"), QStringLiteral("failure: internalServerError"));

    list->isApprovalAvailable = true;
    list->reloadForChoice();
    waitFor([list] { return !list->isLoading() && list->tableView->numberOfRows(0) > 0; });
    settle(600);
    shoot(QStringLiteral("Requests"), QStringLiteral("approvals"));
    list->isApprovalAvailable = false;
    list->reloadForChoice();
    waitFor(idle);
    settle(300);
    tabs->setSelectedIndex(0);
}

void ScreenTour::emptyPages()
{
    struct Page {
        EmptyStateApp app;
        const char *image;
        const char *titleKey;
    };
    const QList<Page> pages = {
        {EmptyStateApp::noInternet, "noInternet", "noConnectionTitle"},
        {EmptyStateApp::noRequests, "noRequests", "requests"},
        {EmptyStateApp::noPortals, "noPortals", "home"},
        {EmptyStateApp::noNotifications, "noNotifications", "notification"},
        {EmptyStateApp::Authorization, "Authorization", "authorizationTitle"},
        {EmptyStateApp::customerRequestsError, "customerRequestsError", "permissionTitle"},
    };
    for (const Page &p : pages) {
        ConfigurationEmptyState config;
        config.app = p.app;
        config.imageStringName = QString::fromLatin1(p.image);
        auto *screen = new TourListScreen(text(p.titleKey), config);
        window()->setRootViewController(new platform::NavigationController(screen));
        settle(300);
        shoot(QStringLiteral("Empty-state page"), QString::fromLatin1(p.image));
    }
}

bool ScreenTour::writeIndex() const
{
    QFile file(outputDir_ + QStringLiteral("/index.html"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Kelvaron screens</title>"
           "<style>body{font-family:Montserrat,system-ui,sans-serif;margin:32px;background:#F4F6FA;color:#172B4D}"
           "h1{color:#0F2344}h2{margin-top:40px;color:#0F2344}"
           ".row{display:flex;flex-wrap:wrap;gap:24px;align-items:flex-start}"
           "figure{margin:0;background:#fff;border-radius:12px;padding:12px;box-shadow:0 1px 3px rgba(15,35,68,.15)}"
           "figure img{display:block;max-height:560px;border-radius:6px}"
           "figcaption{font-size:13px;margin-top:8px;color:#5E6C84}</style></head><body>"
           "<h1>Kelvaron screens</h1><p>Every built screen in its main states, rendered offscreen against the fake site by "
           "<code>scripts/screens</code>.</p>\n";
    QStringList screens;
    for (const Shot &s : shots_)
        if (!screens.contains(s.screen))
            screens << s.screen;
    for (const QString &screen : screens) {
        out << "<h2>" << screen.toHtmlEscaped() << "</h2><div class=\"row\">\n";
        for (const Shot &s : shots_)
            if (s.screen == screen)
                out << "<figure><a href=\"" << s.file << "\"><img src=\"" << s.file << "\" alt=\""
                    << (s.screen + QStringLiteral(", ") + s.state).toHtmlEscaped() << "\"></a><figcaption>"
                    << s.state.toHtmlEscaped() << " &middot; " << s.device << " &middot; " << s.language
                    << "</figcaption></figure>\n";
        out << "</div>\n";
    }
    out << "</body></html>\n";
    return true;
}

void ScreenTour::createForm(platform::ViewController *presenter)
{
    const std::string models = "/rest/servicedesk/1/customer/models";
    struct Stop {
        const char *state;
        bool empty;
    };
    for (const Stop stop : {Stop{"form from the site", false}, Stop{"failure: a request type without fields", true}}) {
        if (stop.empty)
            site_->script("POST", models, testsite::Reply::json(R"({"reqCreate":{"projectId":10000,"fields":[]}})"), 1);
        auto *screen = qobject_cast<CreateFields *>(session_->app->screens().instantiate(QStringLiteral("createFields")));
        if (!screen)
            return;
        screen->portalId = QStringLiteral("2");
        screen->serviceDeskId = QStringLiteral("2");
        screen->requestTypeId = QStringLiteral("5");
        screen->setTitle(QStringLiteral("Get IT help"));
        auto *navigation = new platform::NavigationController(screen);
        presenter->present(navigation, false);
        if (!stop.empty)
            shoot(QStringLiteral("Create form"), QStringLiteral("loading"));
        waitFor([screen] { return !screen->isLoading(); });
        settle(400);
        shoot(QStringLiteral("Create form"), QString::fromLatin1(stop.state));
        if (!stop.empty) {
            // Sent without its summary: the site's form refuses it and so does its REST interface.
            site_->script("POST", "/servicedesk/customer/portal/2/create/5", testsite::Reply::html("<html></html>"), 1);
            site_->script("POST", "/rest/servicedeskapi/request",
                          testsite::Reply::json(R"({"errorMessage":"Summary is required."})", 400), 1);
            screen->createDataWithSender();
            if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 5000))
                shoot(QStringLiteral("Create form"), QStringLiteral("alert: the site refused the request"));
            answerTopAlert();
        }
        navigation->dismiss(false);
        settle();
    }
}

void ScreenTour::cloudAddonForm(platform::ViewController *presenter)
{
    // The cloud site's create page of portal 3 carries both add-ons' panels; their services
    // are the cloud site's own.
    Common common;
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;
    const QString dataFeed = session_->settings.value(QStringLiteral("nFeedCloudServiceURL"));
    const QString forms = session_->settings.value(QStringLiteral("formsCloudServiceURL"));
    session_->settings.set(QStringLiteral("nFeedCloudServiceURL"),
                           cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kDataFeedServicePath));
    session_->settings.set(QStringLiteral("formsCloudServiceURL"),
                           cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kFormsServicePath));

    auto *screen = qobject_cast<CreateFields *>(session_->app->screens().instantiate(QStringLiteral("createFields")));
    if (screen) {
        screen->portalId = QStringLiteral("3");
        screen->serviceDeskId = QStringLiteral("2");
        screen->requestTypeId = QStringLiteral("5");
        screen->setTitle(QStringLiteral("Get IT help"));
        auto *navigation = new platform::NavigationController(screen);
        presenter->present(navigation, false);
        waitFor([screen] { return !screen->isLoading(); });
        settle(400);
        shoot(QStringLiteral("Create form"), QStringLiteral("cloud form with add-on fields"));
        if (QScrollBar *bar = screen->scrollView->verticalScrollBar())
            bar->setValue(bar->maximum());
        settle(300);
        shoot(QStringLiteral("Create form"), QStringLiteral("cloud form: extender field and bundle row"));
        navigation->dismiss(false);
        settle();
    }
    session_->settings.set(QStringLiteral("nFeedCloudServiceURL"), dataFeed);
    session_->settings.set(QStringLiteral("formsCloudServiceURL"), forms);
    common.entityInfo->url = signedInSite;
}

void ScreenTour::formFields(platform::ViewController *presenter)
{
    using platform::Json;
    // The add-on rules run on cloud sites only: the rows are shown as on a cloud site.
    Common common;
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;
    DatePicker::setDeviceCalendar(std::nullopt, QTimeZone::utc());

    auto rule = [](const char *name, const Json &details = Json()) {
        Json r = Json::object().set("name", Json(name));
        if (!details.isNull())
            r.set("details", details);
        return r;
    };
    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    FieldRecordList &rows = screen->records();
    auto summary = std::make_shared<TextFieldView>(
        QStringLiteral("summary"), QStringLiteral("A <b>short</b> line that names the problem."), true, true,
        QStringLiteral("Summary"), std::nullopt, std::nullopt, std::nullopt,
        QList<Json>{rule("required"), rule("minLength", Json("10")), rule("contains", Json("printer"))}, false,
        std::nullopt);
    auto description = std::make_shared<TextViewView>(QStringLiteral("description"), std::nullopt, false, true,
                                                      QStringLiteral("Description"), std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt);
    auto seats = std::make_shared<NumberTextField>(QStringLiteral("customfield_10020"), std::nullopt, false, true,
                                                   QStringLiteral("Number of seats"), std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt,
                                                   QList<Json>{rule("integer"), rule("maxNumber", Json("50"))});
    auto due = std::make_shared<DatePicker>(
        Json::object().set("fieldId", Json("duedate")).set("label", Json("Due date")).set("fieldType", Json("date"))
            .set("validations", Json::array().append(rule("isAfterForDate", Json("2026-01-01")))),
        QStringLiteral("10000"), std::nullopt, std::nullopt, nullptr, false);
    auto meeting = std::make_shared<DatePicker>(
        Json::object().set("fieldId", Json("customfield_10030")).set("label", Json("Meeting"))
            .set("fieldType", Json("datetime")).set("descriptionHtml", Json("When the desk may call you.")),
        QStringLiteral("10000"), std::nullopt, std::nullopt, nullptr, false);
    const QList<FieldRecordList::Record> all{summary, description, seats, due, meeting};
    rows.append(all);
    for (const auto &row : all)
        row->installSelection([](const Json &) {});
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("empty"));

    summary->editingEnded(QStringLiteral("Jammed"));
    description->editingEnded(QStringLiteral("The printer on floor 3 stops after one page.\nThe panel shows E-42.\nIt started on Monday."));
    seats->editingEnded(QStringLiteral("12abc"));
    due->applyPickedDate(QDateTime(QDate(2025, 12, 24), QTime(0, 0), QTimeZone::utc()));
    meeting->applyPickedDate(QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc()));
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("filled"));

    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("failure: rules under their fields"));

    summary->showValidationList();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("list of all results"));
    answerTopAlert();

    meeting->showDescription();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("description pop-up"));
    answerTopAlert();

    meeting->presentDatePopUp();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("date and time chooser"));
    answerTopAlert();

    navigation->dismiss(false);
    settle();
    DatePicker::setDeviceCalendar(std::nullopt, std::nullopt);
    common.entityInfo->url = signedInSite;
}

void ScreenTour::bundleRows(platform::ViewController *presenter)
{
    using platform::Json;
    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    FieldViewMakers makers;
    TextFieldMakers::install(makers);
    CreateFunc engine;
    engine.viewMakers = &makers;
    screen->records().setTableView(nullptr);
    engine.stackView->setTableView(screen->table());
    bool ok = false;
    const Json description = Json::parse(R"({"fields":[
        {"fieldId":"customfield_10100","bundledFields":{"id":7,"name":"Devices to set up","minRows":2,"maxRows":3,
          "subfields":{"model":{"type":"input","label":{"visible":true,"value":"Model"},"required":true},
                       "serial":{"type":"input","label":{"visible":true,"value":"Serial number"}}},
          "layout":[{"i":"model"},{"i":"serial"}]}},
        {"fieldId":"customfield_10101","bundledFields":{"id":8,"name":"Other people to notify",
          "subfields":{"email":{"type":"input","label":{"visible":true,"value":"Email"}}},"layout":[{"i":"email"}]}}],
        "fieldsCreatemeta":{}})", &ok);
    engine.buildFieldsFromCreatemeta(screen, description, Json::array(), QStringLiteral("10000"),
                                     QStringLiteral("1"), QStringLiteral("3"));
    settle(300);
    shoot(QStringLiteral("Bundle rows"), QStringLiteral("least rows, and a bundle without rows"));

    if (auto *first = qobject_cast<BundleFieldView *>(engine.stackView->at(0).get())) {
        first->bundleStackView->at(0)->setValue(Json("ThinkPad T14"));
        first->pressAdd();
    }
    settle(300);
    shoot(QStringLiteral("Bundle rows"), QStringLiteral("full: no add, remove shown"));

    if (auto *second = qobject_cast<BundleFieldView *>(engine.stackView->at(1).get()))
        second->pressDelete();
    settle(300);
    shoot(QStringLiteral("Bundle rows"), QStringLiteral("remove asks first"));
    answerTopAlert();

    engine.stackView->setTableView(nullptr);
    navigation->dismiss(false);
    settle();
}

void ScreenTour::choiceFields(platform::ViewController *presenter)
{
    using platform::Json;
    // The add-on rules run on cloud sites only: the rows are shown as on a cloud site.
    Common common;
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;

    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    FieldRecordList &rows = screen->records();
    auto field = [](const char *json) { return Json::parse(QByteArray(json)); };
    auto priority = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"priority","name":"Priority","values":[{"id":"1","value":"Highest"},
            {"id":"2","value":"High"},{"id":"3","value":"Medium"},{"id":"4","value":"Low"},{"id":"5","value":"Lowest"}]})"),
        false, std::nullopt, std::nullopt, nullptr, false);
    auto impact = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"customfield_10040","name":"Impact","descriptionHtml":"How many people <b>cannot work</b>.",
            "values":[{"id":"10100","value":"One person"},{"id":"10101","value":"A team"},{"id":"10102","value":"Everyone"}],
            "validations":[{"name":"required"}]})"),
        false, std::nullopt, std::nullopt, nullptr, false);
    auto untitled = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"customfield_10041","values":[{"id":"1","value":"Floor 1"},{"id":"2","value":"Floor 2"}]})"),
        false, std::nullopt, std::nullopt, nullptr, false);
    auto organisation = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"organizations","userOrganisations":[{"id":4,"name":"Acme Facilities"},
            {"id":9,"name":"Acme Finance"}]})"),
        true, std::nullopt, std::nullopt, nullptr, false);
    const QList<std::shared_ptr<SingleSelect>> all{priority, impact, untitled, organisation};
    for (const auto &row : all) {
        rows.append(row);
        row->installSelection([](const Json &) {});
        SingleSelect *raw = row.get();
        row->action = [raw](bool) { raw->presentOptionsPopUp(); };
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("choice fields: empty, one required"));

    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("choice fields: required one in error"));

    priority->optionChosen(priority->arrayValues.at(1));
    impact->optionChosen(impact->arrayValues.at(1));
    impact->refreshDynamicValidation();
    untitled->optionChosen(untitled->arrayValues.at(0));
    organisation->optionChosen(organisation->arrayValues.at(0));
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("choice fields: filled, organisation shared"));

    priority->presentOptionsPopUp();
    waitFor([&] { return priority->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("option list"));
    if (SingleSelectPopUp *list = priority->popUp()) {
        list->searchView()->searchBar()->setText(QStringLiteral("LOW"));
        list->search(QStringLiteral("LOW"));
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("option list searched"));
    answerTopAlert();

    organisation->presentOptionsPopUp();
    waitFor([&] { return organisation->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("organisation list"));
    answerTopAlert();

    navigation->dismiss(false);
    settle();
    common.entityInfo->url = signedInSite;
}

void ScreenTour::multiSelectFields(platform::ViewController *presenter)
{
    using platform::Json;
    // The add-on rules run on cloud sites only: the rows are shown as on a cloud site.
    Common common;
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;

    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    FieldRecordList &rows = screen->records();
    auto field = [](const char *json) { return Json::parse(QByteArray(json)); };
    auto components = std::make_shared<MultiSelect>(
        field(R"({"fieldId":"components","label":"Components","allowedValues":[{"id":"10001","name":"Backend"},
            {"id":"10002","name":"Billing"},{"id":"10003","name":"Mobile app"},{"id":"10004","name":"Website"},
            {"id":"10005","name":"Printers on the second floor of the east wing and their toner supply"}]})"),
        std::nullopt, std::nullopt, nullptr, false);
    auto devices = std::make_shared<MultiSelect>(
        field(R"({"fieldId":"customfield_10050","label":"Affected devices","descriptionHtml":"Every device that shows the fault.",
            "values":[{"id":"1","value":"Laptop"},{"id":"2","value":"Phone"},{"id":"3","value":"Tablet"}],
            "validations":[{"name":"required"},{"name":"minItemsCount","details":"2"}]})"),
        std::nullopt, std::nullopt, nullptr, false);
    const QList<std::shared_ptr<MultiSelect>> all{components, devices};
    for (const auto &row : all) {
        rows.append(row);
        row->installSelection([](const Json &) {});
        MultiSelect *raw = row.get();
        row->action = [raw](bool) { raw->presentOptionsPopUp(); };
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select fields: empty"));

    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select fields: in error"));

    components->applyPickedList(components->arrayValues);
    devices->applyPickedList(MultiSelect::Options{devices->arrayValues.at(0), devices->arrayValues.at(2)});
    devices->refreshDynamicValidation();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select fields: wrapped chips"));

    components->applyPickedList(MultiSelect::Options{components->arrayValues.at(1), components->arrayValues.at(3)});
    components->presentOptionsPopUp();
    waitFor([&] { return components->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select list with ticks"));
    if (MultiSelectPopUp *list = components->popUp()) {
        list->searchView()->searchBar()->setText(QStringLiteral("B"));
        list->search(QStringLiteral("B"));
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select list searched"));
    answerTopAlert();

    navigation->dismiss(false);
    settle();
    common.entityInfo->url = signedInSite;
}

void ScreenTour::inlineChoiceFields(platform::ViewController *presenter)
{
    using platform::Json;
    // The add-on rules run on cloud sites only: the rows are shown as on a cloud site.
    Common common;
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;

    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    FieldRecordList &rows = screen->records();
    auto field = [](const char *json) { return Json::parse(QByteArray(json)); };
    auto urgency = std::make_shared<RadioBox>(
        field(R"({"fieldId":"customfield_10060","label":"Urgency","descriptionHtml":"How soon the team must act.",
            "values":[{"id":"1","value":"Today"},{"id":"2","value":"This week","selected":true},
            {"id":"3","value":"Whenever there is time, there is no deadline for this request"}]})"),
        std::nullopt, std::nullopt);
    auto extras = std::make_shared<CheckBox>(
        field(R"({"fieldId":"customfield_10061","label":"Extras","required":true,
            "values":[{"id":"1","value":"Monitor","selected":true},{"id":"2","value":"Docking station"},
            {"id":"3","value":"Headset"}],"validations":[{"name":"minItemsCount","details":"2"}]})"),
        std::nullopt, std::nullopt);
    auto device = std::make_shared<CascadingPicker>(
        field(R"({"fieldId":"customfield_10062","label":"Device","values":[
            {"id":"10","value":"Hardware","children":[{"id":"11","value":"Laptop"},{"id":"12","value":"Printer"}]},
            {"id":"20","value":"Software","children":[{"id":"21","value":"Email"},{"id":"22","value":"Calendar"}]},
            {"id":"30","value":"Other"}]})"),
        std::nullopt, std::nullopt);
    const QList<std::shared_ptr<ChoiceField>> all{urgency, extras, device};
    for (const auto &row : all) {
        rows.append(row);
        row->installSelection([](const Json &) {});
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("radio, check boxes, cascading: preselected"));

    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    urgency->rowTapped(3);
    settle(600);
    shoot(QStringLiteral("Form fields"), QStringLiteral("radio on none, check boxes in error"));

    extras->rowTapped(2);
    extras->refreshDynamicValidation();
    device->applyPicked(device->arrayHolder.value(1), device->arrayHolder.value(1).children->at(2));
    settle(600);
    shoot(QStringLiteral("Form fields"), QStringLiteral("radio, check boxes, cascading: filled"));

    device->presentOptionsPopUp();
    waitFor([&] { return device->popUp() != nullptr && device->popUp()->parentColumn() != nullptr; }, 3000);
    if (CascadingPopUp *columns = device->popUp())
        columns->select(2, 1);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("cascading list"));
    answerTopAlert();

    navigation->dismiss(false);
    settle();
    common.entityInfo->url = signedInSite;
}
