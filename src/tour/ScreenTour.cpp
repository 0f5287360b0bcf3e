// The tour's driver: one launch per walk, the stops in order, the pictures and their index.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "app/MainViewController.h"
#include "app/SwitcherScreen.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ScreensLog.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "session/LoginViewController.h"
#include "session/SignUpLoginView.h"
#include "session/UrlValidationScreen.h"
#include "site/CoreDataStack.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdlib>

using namespace tour;

namespace {

// The picture taken last, for the message of a walk that has gone wrong.
QString lastPicture;
QtMessageHandler previousHandler = nullptr;

// A refused presentation means an earlier stop left its screen up (or a scripted reply
// for a later one): every picture after it would show the wrong screen, and the stop
// that presented would go on with a screen already freed. The walk ends here, saying so.
void stopOnRefusedScreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtWarningMsg && context.category && qstrcmp(context.category, lcPlatformScreens().categoryName()) == 0 &&
        message.startsWith(QStringLiteral("present:"))) {
        std::fprintf(stderr, "screens: a screen was refused after the picture %s; a stop before it left a screen up\n",
                     qPrintable(lastPicture));
        std::_Exit(1);
    }
}

} // namespace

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
    cloudUrl_ = QString::fromStdString(cloud_->url("desk.localhost"));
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
    session_ = std::make_unique<DemoSession>();
    session_->settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".localhost"));
    session_->settings().set(QStringLiteral("identityServiceURL"), QStringLiteral("https://id.example.com"));
    const bool up = session_->start(language, 15000);
    if (up) {
        window()->resize(device_.size);
        settle();
    }
    return up;
}

void ScreenTour::quit() { session_.reset(); }

platform::Window *ScreenTour::window() const { return session_ ? session_->window() : nullptr; }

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
    // A modal dialog (the camera, the image editor) covers the window: it is what shows.
    QWidget *shown = window();
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        shown = modal;
    if (!shown->grab().save(outputDir_ + u'/' + file))
        std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(file));
    shots_.append({file, screen, state, device_.name, language_});
    lastPicture = file;
    if (look_)
        look_(shots_.last(), shown);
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

const QList<ScreenTour::Part> &ScreenTour::walkParts()
{
    using Tabs = platform::TabBarController *;
    static const QList<Part> parts = {
        {"site screen", Start::SignedOut, [](ScreenTour &t, Tabs) { t.siteScreen(); }},
        {"server sign-in", Start::SignedOut, [](ScreenTour &t, Tabs) { t.serverSignIn(); }},
        {"cloud sign-in", Start::SignedOut, [](ScreenTour &t, Tabs) { t.cloudSignIn(); }},
        {"single sign-on", Start::SignedOut, [](ScreenTour &t, Tabs) { t.singleSignOn(); }},
        // Walked by the loop itself: the tab bar it ends on is the later parts' start.
        {"sign-in", Start::SigningIn, nullptr},
        {"home tab", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.homeTab(tabs); }},
        {"notifications tab", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.notificationsTab(tabs); }},
        {"requests tab", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.requestsTab(tabs); }},
        {"profile tab", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.profileStops(tabs); }},
        {"bars and alerts", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.tabBarStops(tabs); }},
        {"request details", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.requestDetails(tabs); }},
        {"request details actions", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.requestDetailsActions(tabs); }},
        {"request types", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.requestTypes(tabs); }},
        {"portal search", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.portalSearch(tabs); }},
        {"comments", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.comments(tabs); }},
        {"form fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.formFields(tabs); }},
        {"bundle rows", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.bundleRows(tabs); }},
        {"choice fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.choiceFields(tabs); }},
        {"create form", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.createForm(tabs); }},
        {"cloud add-on form", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.cloudAddonForm(tabs); }},
        {"request add-on fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.requestAddonFields(tabs); }},
        {"multi-select fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.multiSelectFields(tabs); }},
        {"inline choice fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.inlineChoiceFields(tabs); }},
        {"label fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.labelFields(tabs); }},
        {"people fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.peopleFields(tabs); }},
        {"asset fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.assetFields(tabs); }},
        {"attachment fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.attachmentFields(tabs); }},
        {"data feed fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.dataFeedFields(tabs); }},
        {"data feed choice lists", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.dataFeedChoiceLists(tabs); }},
        {"autocomplete fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.autocompleteFields(tabs); }},
        {"table feed fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.tableFeedFields(tabs); }},
        {"read-only feed fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.readOnlyFeedFields(tabs); }},
        {"recorder views", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.recorderViews(tabs); }},
        {"multi-column feed fields", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.multiColumnFeedFields(tabs); }},
        {"attachment upload", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.attachmentUpload(tabs); }},
        {"add menu", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.addMenuViews(tabs); }},
        {"open attachments", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.openAttachments(tabs); }},
        {"speech button", Start::SignedIn, [](ScreenTour &t, Tabs tabs) { t.speechButton(tabs); }},
        {"empty pages", Start::Anywhere, [](ScreenTour &t, Tabs) { t.emptyPages(); }},
    };
    return parts;
}

int ScreenTour::parts() { return int(walkParts().size()); }

bool ScreenTour::walk(const Device &device, const QString &language, int share, int shares)
{
    device_ = device;
    language_ = language;
    platform::Device::setIdiomOverride(device.idiom);
    if (!launch(language)) {
        std::fprintf(stderr, "screens: the app did not start\n");
        return false;
    }
    // Heard even where the caller's logging rules silence warnings.
    // (The category object itself is not const; its accessor only hands it out so.)
    const_cast<QLoggingCategory &>(lcPlatformScreens()).setEnabled(QtWarningMsg, true);
    previousHandler = qInstallMessageHandler(stopOnRefusedScreen);
    platform::TabBarController *tabs = nullptr;
    // A sign-in that failed skips every part that starts signed in, as a user would be stopped.
    bool signInTried = false;
    const QList<Part> &parts = walkParts();
    for (int i = 0; i < parts.size(); ++i) {
        const Part &part = parts.at(i);
        if (shares > 1 && i % shares != share)
            continue;
        if (shares > 1)
            std::printf("screens: %s\n", part.name);
        switch (part.start) {
        case Start::SignedOut:
        case Start::Anywhere:
            part.walk(*this, nullptr);
            break;
        case Start::SigningIn:
            tabs = signedIn();
            signInTried = true;
            break;
        case Start::SignedIn:
            if (!signInTried) {
                tabs = signedInQuietly();
                signInTried = true;
            }
            if (tabs)
                part.walk(*this, tabs);
            break;
        }
    }
    quit();
    qInstallMessageHandler(previousHandler);
    platform::Device::setIdiomOverride(std::nullopt);
    // A reply scripted for a stop and never asked for was handed to a later one instead.
    const int left = site_->scriptsLeft() + cloud_->scriptsLeft();
    if (left > 0) {
        std::fprintf(stderr, "screens: %d scripted replies of the fake sites were never asked for\n", left);
        site_->clearScripts();
        cloud_->clearScripts();
        return false;
    }
    return true;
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

platform::TabBarController *ScreenTour::signInToTabs() { return session_->signIn(serverUrl_, 15000); }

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
