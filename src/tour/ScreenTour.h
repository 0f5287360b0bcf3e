#pragma once

#include "platform/ui/Device.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class AppDelegate;
class AttachmentField;
class DemoSession;
class CreateFields;
class Details;
class LoginViewController;
class Requests;
class SignUpLoginView;
class FLApplication;
class QWidget;

namespace testsite {
class FakeSite;
}

namespace platform {
class NavigationController;
class UserDefaults;
class TabBarController;
class ViewController;
class Window;
} // namespace platform

// Walks the app through its built screens against the fake site, the way a user would,
// and saves what the window shows at each stop as a PNG, with an index page.
class ScreenTour {
public:
    struct Device {
        QString name;           // "phone", "tablet"
        platform::Device::Idiom idiom;
        QSize size;
    };
    struct Shot {
        QString file;
        QString screen;
        QString state;
        QString device;
        QString language;
    };

    explicit ScreenTour(QString outputDir);
    ~ScreenTour();

    // One walk through every screen on one device in one language. With shares above one,
    // only the share-th of that many parts of it (every shares-th part from the share-th),
    // from a launch of its own: a walk too long for one run is walked in runs side by side.
    bool walk(const Device &device, const QString &language, int share = 0, int shares = 1);
    // How many parts a walk has: more shares than that would leave some empty.
    static int parts();
    // The profile tab and the language screen only, for the languages the full walk skips.
    bool walkProfile(const Device &device, const QString &language);
    bool writeIndex() const;
    // Called at every stop once its picture is taken, with the window as the user sees it.
    using Look = std::function<void(const Shot &shot, QWidget *window)>;
    void setLook(Look look) { look_ = std::move(look); }
    const QList<Shot> &shots() const { return shots_; }

private:
    bool launch(const QString &language);
    void quit();
    platform::Window *window() const;
    platform::ViewController *top() const;
    void settle(int ms = 120);
    bool waitFor(const std::function<bool()> &condition, int ms = 15000);
    void shoot(const QString &screen, const QString &state);
    void answerTopAlert();

    void siteScreen();
    void serverSignIn();
    void cloudSignIn();
    // The site screen given siteUrl and asked for the sign-in; none when it does not open.
    SignUpLoginView *openSignIn(const QString &siteUrl);
    // The sign-up form and the password reset reached from a sign-in screen, then back to
    // the site screen.
    void signUpAndPasswordReset(SignUpLoginView *container, LoginViewController *signIn, const QString &site);
    void singleSignOn();
    // The sign-in a user makes from the site screen; the tab bar it ends on, or none.
    platform::TabBarController *signedIn();
    // The tab bar signed in to without the sign-in's screens, for a part of the walk that
    // starts after them.
    platform::TabBarController *signedInQuietly();
    void profileStops(platform::TabBarController *tabs);
    void tabBarStops(platform::TabBarController *tabs);
    void notificationsTab(platform::TabBarController *tabs);
    void homeTab(platform::TabBarController *tabs);
    void categories(platform::NavigationController *navigation);
    void profileTab(platform::TabBarController *tabs);
    platform::TabBarController *signInToTabs();
    void requestsTab(platform::TabBarController *tabs);
    void requestRowActions(Requests *list);
    void writeEndBanners();
    void emptyPages();
    void requestDetails(platform::ViewController *presenter);
    void requestActions(Details *screen);
    void requestActionsSheet(Details *screen);
    void requestDetailsActions(platform::ViewController *presenter);
    void requestAddonFields(platform::ViewController *presenter);
    void requestTypes(platform::ViewController *presenter);
    void portalSearch(platform::ViewController *presenter);
    void comments(platform::ViewController *presenter);
    void formFields(platform::ViewController *presenter);
    void bundleRows(platform::ViewController *presenter);
    void choiceFields(platform::ViewController *presenter);
    void createForm(platform::ViewController *presenter);
    void cloudAddonForm(platform::ViewController *presenter);
    void multiSelectFields(platform::ViewController *presenter);
    void inlineChoiceFields(platform::ViewController *presenter);
    void labelFields(platform::ViewController *presenter);
    void peopleFields(platform::ViewController *presenter);
    void singleUserFields(platform::ViewController *presenter);
    void assetFields(platform::ViewController *presenter);
    void attachmentFields(platform::ViewController *presenter);
    void attachmentCells(AttachmentField *field);
    void attachmentPickers();
    void dataFeedFields(platform::ViewController *presenter);
    void dataFeedChoiceLists(platform::ViewController *presenter);
    void autocompleteFields(platform::ViewController *presenter);
    void tableFeedFields(platform::ViewController *presenter);
    void readOnlyFeedFields(platform::ViewController *presenter);
    void recorderViews(platform::ViewController *presenter);
    void multiColumnFeedFields(platform::ViewController *presenter);
    void attachmentUpload(platform::ViewController *presenter);
    // The demo's request type with a required attachment field, loaded in a navigation bar
    // presented from presenter; null when the screen cannot be made.
    CreateFields *presentDamageReport(platform::ViewController *presenter);
    // The request DESK-1 of portal 1 in its details navigation, presented from presenter,
    // once its first load has ended; null when the screen cannot be made.
    Details *presentRequestDetails(platform::ViewController *presenter);
    void addMenuViews(platform::ViewController *presenter);
    void openAttachments(platform::ViewController *presenter);
    void speechButton(platform::ViewController *presenter);

    // The walk's parts in their order: those met signed out start and end on the site
    // screen; the sign-in ends on the tab bar, where those after it start and end; the empty
    // pages replace the window's screens, so they come last.
    enum class Start { SignedOut, SigningIn, SignedIn, Anywhere };
    struct Part {
        const char *name;
        Start start;
        std::function<void(ScreenTour &tour, platform::TabBarController *tabs)> walk;
    };
    static const QList<Part> &walkParts();

    QString outputDir_;
    QString serverUrl_;
    QString cloudUrl_;
    Device device_;
    QString language_;
    QList<Shot> shots_;
    Look look_;
    std::unique_ptr<testsite::FakeSite> site_;
    std::unique_ptr<testsite::FakeSite> cloud_;
    std::unique_ptr<DemoSession> session_;
};
