#include "DemoSession.h"

#include "app/AppDelegate.h"
#include "app/FLApplication.h"
#include "app/MainViewController.h"
#include "app/SwitcherScreen.h"
#include "platform/core/AppPaths.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/Window.h"
#include "session/LoginViewController.h"
#include "session/SignUpLoginView.h"
#include "session/TextFieldsDesign.h"
#include "session/UrlValidationScreen.h"
#include "site/CoreDataStack.h"

#include <QDBusConnection>
#include <QLineEdit>
#include <QTest>

DemoSession::DemoSession()
    : paths_(std::make_unique<platform::AppPaths>(folder_.path() + QStringLiteral("/data"))),
      defaults_(std::make_unique<platform::UserDefaults>(folder_.path() + QStringLiteral("/user-defaults.ini")))
{
    platform::Services services;
    services.paths = paths_.get();
    services.settings = &settings_;
    services.defaults = defaults_.get();
    services.clock = &clock_;
    services.http = &http_;
    services.keychain = &keychain_;
    previous_ = platform::Services::install(services);
}

DemoSession::~DemoSession()
{
    if (app_)
        app_->terminate();
    delegate_.reset();
    app_.reset();
    CoreDataStack::closeAll();
    platform::Services::install(previous_);
}

bool DemoSession::start(const QString &language, int waitMs)
{
    defaults_->setString(QStringLiteral("languageSelected"), language);
    app_ = std::make_unique<FLApplication>(*defaults_, QStringList{language});
    delegate_ = std::make_unique<AppDelegate>();
    // No desktop notifications and no browser: the run shows only the app's own screens.
    delegate_->setNotificationCenter(std::make_unique<platform::UserNotificationCenter>(
        QDBusConnection(QStringLiteral("kelvaron-demo-no-bus"))));
    delegate_->setBrowser([](const QUrl &) { return true; });
    app_->setDelegate(delegate_.get());
    app_->start();
    return QTest::qWaitFor(
        [this] {
            platform::Window *w = window();
            return w && w->rootViewController() && !qobject_cast<SwitcherScreen *>(w->rootViewController());
        },
        waitMs);
}

platform::Window *DemoSession::window() const { return delegate_ ? delegate_->window() : nullptr; }

platform::ViewController *DemoSession::top() const { return window() ? window()->topLayer() : nullptr; }

platform::TabBarController *DemoSession::signIn(const QString &site, int waitMs)
{
    auto *siteScreen = window() ? qobject_cast<UrlValidationScreen *>(window()->rootViewController()) : nullptr;
    if (!siteScreen)
        return nullptr;
    typeInto(siteScreen->urlTextField, site);
    siteScreen->basicLogin();
    if (!QTest::qWaitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }, waitMs))
        return nullptr;
    LoginViewController *login = qobject_cast<SignUpLoginView *>(top())->loginView();
    typeInto(login->userNameTextField, QStringLiteral("demo"));
    typeInto(login->passwordTextField, QStringLiteral("demo"));
    login->loginWithPassword();
    if (!QTest::qWaitFor(
            [this] { return qobject_cast<MainViewController *>(window()->rootViewController()) != nullptr; }, waitMs))
        return nullptr;
    return qobject_cast<MainViewController *>(window()->rootViewController());
}

void DemoSession::typeInto(TextFieldsDesign *field, const QString &value)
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
