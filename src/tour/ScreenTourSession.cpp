// The sign-in road: the site screen, server and cloud sign-in, single sign-on, the first signed-in
// screens and the empty pages.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourListScreen.h"
#include "app/MainViewController.h"
#include "app/PlaceholderScreen.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "session/LoginViewController.h"
#include "session/ResetPassword.h"
#include "session/SignUpLoginView.h"
#include "session/UrlValidationScreen.h"

#include <QLabel>
#include <QLineEdit>

using namespace tour;

// Drives the app from the site screen through sign-in to the tabs and shoots the states on the
// way. The window is the shared state: siteScreen, openSignIn, singleSignOn and signedIn need
// UrlValidationScreen as its root and return without a picture otherwise. Both sign-in stops enter
// through openSignIn and leave through signUpAndPasswordReset, which goes back to the site screen.
// signedIn ends with MainViewController as root and returns it as the tab bar controller that
// profileStops and tabBarStops work on. emptyPages replaces the root, so stops that need the site
// screen or the tabs cannot follow it directly.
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

    // The spinner is started by hand with no request behind it, so the loading look lasts until
    // its picture is taken.
    site->activityIndicatorView->startAnimating();
    shoot(QStringLiteral("Site screen"), QStringLiteral("loading"));
    site->activityIndicatorView->stopAnimating();

    site->urlTextField->setErrorMessage(text("enterURL"));
    shoot(QStringLiteral("Site screen"), QStringLiteral("field in error state"));
    site->urlTextField->setErrorMessage(QString());

    // A port where nothing listens: the wrong-address alert.
    typeInto(site->urlTextField, QStringLiteral("http://127.0.0.1:9"));
    site->basicLogin();
    // Without an alert the picture is left out, but the stop still goes on to the next case.
    if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }))
        shoot(QStringLiteral("Site screen"), QStringLiteral("failure: no service desk"));
    // An alert left open here would satisfy the next wait at once, and the old failure would be
    // shot as the plain-http question.
    answerTopAlert();

    // A bare host that answers only over http: the question before leaving https.
    typeInto(site->urlTextField, serverUrl_.mid(QStringLiteral("http://").size()));
    site->basicLogin();
    if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }))
        shoot(QStringLiteral("Site screen"), QStringLiteral("question: plain http"));
    answerTopAlert();
}

// Submits the address and returns the sign-in screen once it is on top. Null means that the site
// screen was not the root or that the sign-in screen did not come in time, so callers check before
// use.
SignUpLoginView *ScreenTour::openSignIn(const QString &siteUrl)
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return nullptr;
    typeInto(site->urlTextField, siteUrl);
    site->basicLogin();
    if (!waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }))
        return nullptr;
    return qobject_cast<SignUpLoginView *>(top());
}

// The one loginWithPassword call comes before anything is typed, to bring up the missing-password
// alert. The filled fields are shown but not sent, as the stop still needs the sign-in screen for
// signUpAndPasswordReset.
void ScreenTour::serverSignIn()
{
    SignUpLoginView *container = openSignIn(serverUrl_);
    if (!container)
        return;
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

    signUpAndPasswordReset(container, signIn, QStringLiteral("server"));
}

// Shared ending of the server and cloud stops. The site argument only completes the picture
// titles: "server" gives "Sign-up, server". Both pointers must belong to the sign-in screen now
// showing.
void ScreenTour::signUpAndPasswordReset(SignUpLoginView *container, LoginViewController *signIn, const QString &site)
{
    if (container->optionTarget()) {
        platform::Accessibility::press(container->loginSignupOption);
        settle(200);
        shoot(QStringLiteral("Sign-up, ") + site, QStringLiteral("empty"));
        // The same option switches back to sign-in, which has to show again before its
        // forgotten-password field is pressed.
        platform::Accessibility::press(container->loginSignupOption);
        settle();
    }

    platform::Accessibility::press(signIn->forgetPasswordField);
    if (waitFor([this] { return qobject_cast<ResetPassword *>(top()) != nullptr; }, 3000)) {
        shoot(QStringLiteral("Password reset, ") + site, QStringLiteral("empty"));
        // Dismissed only when ResetPassword did come up; otherwise top() could be the sign-in
        // screen itself, which is still needed below.
        top()->dismiss(false);
        waitFor([this] { return qobject_cast<SignUpLoginView *>(top()) != nullptr; }, 3000);
    }
    container->backButtonPressed();
    waitFor([this] { return qobject_cast<UrlValidationScreen *>(top()) != nullptr; }, 3000);
}

void ScreenTour::cloudSignIn()
{
    SignUpLoginView *container = openSignIn(cloudUrl_);
    if (!container)
        return;
    LoginViewController *signIn = container->loginView();
    settle(200);
    shoot(QStringLiteral("Sign-in, cloud"), QStringLiteral("e-mail step"));

    typeInto(signIn->userNameTextField, QStringLiteral("jane@example.com"));
    signIn->loginButtonAction();
    // The password field's pointer marks the step: it is null during the e-mail step and set once
    // the password step is built.
    if (waitFor([signIn] { return signIn->passwordTextField != nullptr; }))
        shoot(QStringLiteral("Sign-in, cloud"), QStringLiteral("password step"));

    signUpAndPasswordReset(container, signIn, QStringLiteral("cloud"));
}

void ScreenTour::singleSignOn()
{
    auto *site = qobject_cast<UrlValidationScreen *>(window()->rootViewController());
    if (!site)
        return;
    typeInto(site->urlTextField, serverUrl_ + QStringLiteral("/login.jsp"));
    site->singleSignOn();
    // Anything on top other than the site screen counts as the sign-on page, so its type need not
    // be known. The null check keeps an empty top() from passing as that page.
    if (!waitFor([this] { return top() && !qobject_cast<UrlValidationScreen *>(top()); }, 5000))
        return;
    // Give the page a moment; the toolbar is what this stop shows.
    settle(2500);
    shoot(QStringLiteral("Single sign-on"), QStringLiteral("site page with toolbar"));
    top()->dismiss(false);
    waitFor([this] { return qobject_cast<UrlValidationScreen *>(top()) != nullptr; }, 3000);
}

// Signs in by typing into the real screens and returns the tabs, or null if a step does not come
// in time. Unlike signedInQuietly it takes a picture.
platform::TabBarController *ScreenTour::signedIn()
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
    // Success shows as a change of the window's root, not as a screen on top of the sign-in.
    if (!waitFor([this] { return qobject_cast<MainViewController *>(window()->rootViewController()) != nullptr; }))
        return nullptr;
    auto *tabs = qobject_cast<MainViewController *>(window()->rootViewController());
    // Set before the shot, because the picture is meant to show the badge.
    session_->app().setIconBadgeNumber(3);
    settle(200);
    shoot(QStringLiteral("Tab bar"), QStringLiteral("home, notifications badge"));
    return tabs;
}

// Gives later stops the same start as signedIn, badge included, without a picture. A null from
// signInToTabs is passed on.
platform::TabBarController *ScreenTour::signedInQuietly()
{
    platform::TabBarController *tabs = signInToTabs();
    if (!tabs)
        return nullptr;
    // The badge the sign-in's own stop sets, which every later stop shows.
    session_->app().setIconBadgeNumber(3);
    settle(200);
    return tabs;
}

void ScreenTour::profileStops(platform::TabBarController *tabs)
{
    tabs->setSelectedIndex(3);
    shoot(QStringLiteral("Tab bar"), QStringLiteral("profile selected"));
    // Back to the first tab, so that profileTab does not start with the profile already selected.
    tabs->setSelectedIndex(0);
    profileTab(tabs);
}

// Each part undoes itself before the next: the pushed screen is popped and both alerts are
// answered. The alerts are built here, so no real failure or request is needed to show them.
void ScreenTour::tabBarStops(platform::TabBarController *tabs)
{
    // value(0) yields null for an empty list and the cast yields null for another type, so either
    // case just skips the navigation bar picture.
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
    sheet->addAction(text("share"));
    sheet->addAction(text("reload"));
    sheet->addAction(text("sendLogFile"));
    sheet->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    tabs->present(sheet, false);
    shoot(QStringLiteral("Action sheet"), QStringLiteral("request actions"));
    answerTopAlert();
}

void ScreenTour::emptyPages()
{
    // The image name does two jobs: it picks the picture on the page and names the shot. The title
    // key is looked up through text().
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
        // Each page becomes a new root in place of the one before, so no page depends on what an
        // earlier one left behind.
        window()->setRootViewController(new platform::NavigationController(screen));
        settle(300);
        shoot(QStringLiteral("Empty-state page"), QString::fromLatin1(p.image));
    }
}
