#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {
class ViewController;
}

// What the screens below the shell need of it, installed by the shell at start: the
// switch of the window's root and the values of the last link that opened the app, and the push token. The
// feature folders call these and never the shell's own headers.
class ShellRoutes {
public:
    ShellRoutes() = delete;

    struct LinkValues {
        QString baseURL;
        QString userEmail;
        QString portalId;
        QString issueKey;
        QString issueId;
        QString requestTypeId;
        // The site the request belongs to (empty: the link named none): it opens only there.
        QString requestSite;
    };

    using RootSwitch = std::function<void(const std::optional<QUrl> &)>;
    using LinkSource = std::function<LinkValues()>;
    using TokenSource = std::function<std::optional<QString>()>;

    static void install(RootSwitch rootSwitch, LinkSource links, TokenSource pushToken);
    static void uninstall();

    // Does nothing (and says so in the log) while no shell is installed.
    static void switchRootViewController(const std::optional<QUrl> &url = std::nullopt);
    // Empty values while no shell is installed or no link opened the app.
    static LinkValues lastLink();
    // A link's values are acted on once: the site screen takes its site, the home tab its
    // request, and a sign-out forgets all of them.
    enum class LinkPart { Site, Request, All };
    using LinkForget = std::function<void(LinkPart)>;
    static void installLinkForget(LinkForget forget);
    // Does nothing while no shell is installed.
    static void forgetLink(LinkPart part);
    // The push registration token as the shell's messaging has it (empty while none was
    // made); nothing while no shell runs.
    static std::optional<QString> pushToken();

    // The shell's once-a-day slot for the home tab's companion check: a callback tied to
    // context, replacing any earlier one, called by the shell after its daily update prompt.
    using DailyCheckSlot = std::function<void(QObject *context, std::function<void(bool)> callback)>;
    static void installDailyCheckSlot(DailyCheckSlot slot);
    // Does nothing while no shell is installed.
    static void setDailyCheckCompletion(QObject *context, std::function<void(bool)> callback);

    // The request details screen in its navigation container, as the shell builds it for a
    // request a link or a push message left to open; nothing while no shell is installed.
    using DetailsBuilder = std::function<platform::ViewController *(const QString &issueKey, const QString &issueId,
                                                                     const QString &portalId)>;
    static void installDetailsBuilder(DetailsBuilder builder);
    static platform::ViewController *detailsScreen(const QString &issueKey, const QString &issueId,
                                                   const QString &portalId);

    // The same screen opened from a list: optionally on its comment entry, with a callback
    // that the screen calls with true once it has reloaded itself after a change.
    struct DetailsOpening {
        QString issueKey;
        QString issueId;
        QString portalId;
        bool isComment = false;
        std::function<void(bool)> callback;
    };
    using DetailsOpener = std::function<platform::ViewController *(const DetailsOpening &opening)>;
    static void installDetailsOpener(DetailsOpener opener);
    // Nothing while no shell is installed.
    static platform::ViewController *detailsScreen(const DetailsOpening &opening);
};
