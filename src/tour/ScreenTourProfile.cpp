// The profile tab and the language screen.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/Profile.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"

using namespace tour;

// Pictures the profile with its switch off and on, then the languages screen with the shipped list
// and with the translation add-on's list. The state comes from the stored user, the session's
// settings and defaults, and routes on the fake site, and it is prepared before the screen that
// shows it is opened. Tab 0 is selected between the two profile pictures so that the profile
// appears anew. The update address and the add-on flag are set back after use, as they belong to
// the session and not to the screen.
void ScreenTour::profileTab(platform::TabBarController *tabs)
{
    auto *navigation = qobject_cast<platform::NavigationController *>(tabs->viewControllers().value(3));
    if (!navigation)
        return;
    // The fields are filled before the tab is selected, so the first picture already has the name,
    // the address and the switch turned off.
    const auto user = CoreDataStack().fetchOrCreate<UserDetails>();
    user->userInfodisplayName = QStringLiteral("Demo Customer");
    user->userInfoemail = QStringLiteral("demo.customer@example.com");
    user->isNotificationEnabled = false;
    user->switchIsOn = false;
    site_->route("GET", "/kelvaron-version.json", [](const testsite::RecordedRequest &) {
        return testsite::Reply::json(
            R"({"version":"99.0.0","releaseNotes":"Faster lists.","productName":"Kelvaron","pageURL":"https://example.com/get"})");
    });
    session_->settings().set(QStringLiteral("updateCheckURL"), QString());
    tabs->setSelectedIndex(3);
    auto *profile = qobject_cast<Profile *>(navigation->topViewController());
    if (!profile || !waitFor([profile] { return profile->isAppeared(); }))
        return;
    settle(300);
    shoot(QStringLiteral("Profile"), QStringLiteral("switch off"));

    tabs->setSelectedIndex(0);
    user->isNotificationEnabled = true;
    // The address now leads to the route above, whose answer offers version 99.0.0. Setting it
    // while another tab is selected lets the profile find it, and the changed switch, when it
    // comes back.
    session_->settings().set(QStringLiteral("updateCheckURL"), serverUrl_ + QStringLiteral("/kelvaron-version.json"));
    tabs->setSelectedIndex(3);
    // Being on screen isn't enough here, because the mark depends on an answer from the site that
    // may arrive after the profile has appeared.
    waitFor([profile] { return profile->isAppeared() && profile->showsUpdateMark(); });
    settle(200);
    shoot(QStringLiteral("Profile"), QStringLiteral("switch on, update mark"));
    session_->settings().set(QStringLiteral("updateCheckURL"), QString());

    // The shipped languages, then the translation add-on's list.
    auto openLanguages = [this, profile]() -> LanguagesSuggestionViewController * {
        // Calls the row's handler as a tap would, then polls for the sheet. Each poll overwrites
        // screen, so after a timeout it holds what the last poll found: null means that no
        // languages screen was on top.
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
    // The first sheet must be gone before openLanguages runs again, or its poll could find the old
    // screen and return that.
    waitFor([profile] { return !profile->presentedViewController(); });

    // The flag and both routes are in place before the second opening, so that the screen comes up
    // with the add-on's list.
    session_->defaults().setBool(QStringLiteral("translationForeJiraExists"), true);
    site_->route("POST", "/rest/intenso/translation/1.0/configuration/languages", [](const testsite::RecordedRequest &) {
        return testsite::Reply::json(
            R"({"languageSwitcherLanguages":{"en_US":"English","de_DE":"Deutsch","pt_BR":"Português","nl_NL":"Nederlands","ja_JP":"日本語"}})");
    });
    // A prefix route, since the chosen language's code follows at the end of the path and one
    // answer serves for all of them.
    site_->routePrefix("POST", "/rest/intenso/translation/1.0/configuration/setLanguage/",
                       [](const testsite::RecordedRequest &) { return testsite::Reply::json("{}"); });
    languages = openLanguages();
    if (!languages)
        return;
    // This list comes from the site, so the screen can be up before it has rows.
    waitFor([languages] { return languages->tableView->numberOfRows(0) > 0; });
    settle(200);
    shoot(QStringLiteral("Languages"), QStringLiteral("the add-on's languages"));
    // The position in languages serves as the row number. indexOf gives -1 when the code isn't in
    // the list, and the alert's picture is then skipped.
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
    session_->defaults().setBool(QStringLiteral("translationForeJiraExists"), false);
    languages->goBack();
    waitFor([profile] { return !profile->presentedViewController(); });
    tabs->setSelectedIndex(0);
}
