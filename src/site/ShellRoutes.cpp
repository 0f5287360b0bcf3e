#include "site/ShellRoutes.h"

#include "site/AppLog.h"

namespace {

struct Installed {
    ShellRoutes::RootSwitch rootSwitch;
    ShellRoutes::LinkSource links;
    ShellRoutes::TokenSource pushToken;
};

Installed &installed()
{
    static Installed value;
    return value;
}

} // namespace

void ShellRoutes::install(RootSwitch rootSwitch, LinkSource links, TokenSource pushToken)
{
    installed() = Installed{std::move(rootSwitch), std::move(links), std::move(pushToken)};
}

void ShellRoutes::uninstall() { installed() = Installed{}; }

void ShellRoutes::switchRootViewController(const std::optional<QUrl> &url)
{
    if (!installed().rootSwitch) {
        qCWarning(lcAppStore) << "No shell is installed to switch the window's root";
        return;
    }
    installed().rootSwitch(url);
}

ShellRoutes::LinkValues ShellRoutes::lastLink() { return installed().links ? installed().links() : LinkValues{}; }

std::optional<QString> ShellRoutes::pushToken()
{
    return installed().pushToken ? installed().pushToken() : std::nullopt;
}

namespace {
ShellRoutes::DailyCheckSlot &dailyCheckSlot()
{
    static ShellRoutes::DailyCheckSlot slot;
    return slot;
}
} // namespace

void ShellRoutes::installDailyCheckSlot(DailyCheckSlot slot) { dailyCheckSlot() = std::move(slot); }

void ShellRoutes::setDailyCheckCompletion(QObject *context, std::function<void(bool)> callback)
{
    if (dailyCheckSlot())
        dailyCheckSlot()(context, std::move(callback));
}

namespace {
ShellRoutes::DetailsBuilder &detailsBuilder()
{
    static ShellRoutes::DetailsBuilder builder;
    return builder;
}
} // namespace

void ShellRoutes::installDetailsBuilder(DetailsBuilder builder) { detailsBuilder() = std::move(builder); }

platform::ViewController *ShellRoutes::detailsScreen(const QString &issueKey, const QString &issueId,
                                                     const QString &portalId)
{
    return detailsBuilder() ? detailsBuilder()(issueKey, issueId, portalId) : nullptr;
}

namespace {
ShellRoutes::DetailsOpener &detailsOpener()
{
    static ShellRoutes::DetailsOpener opener;
    return opener;
}
} // namespace

void ShellRoutes::installDetailsOpener(DetailsOpener opener) { detailsOpener() = std::move(opener); }

platform::ViewController *ShellRoutes::detailsScreen(const DetailsOpening &opening)
{
    return detailsOpener() ? detailsOpener()(opening) : nullptr;
}

namespace {
ShellRoutes::LinkForget &linkForget()
{
    static ShellRoutes::LinkForget forget;
    return forget;
}
} // namespace

void ShellRoutes::installLinkForget(LinkForget forget) { linkForget() = std::move(forget); }

void ShellRoutes::forgetLink(LinkPart part)
{
    if (linkForget())
        linkForget()(part);
}
