#include "platform/webengine/WebEnginePlugin.h"

#include "platform/webengine/EnginePage.h"

#include <QCoreApplication>

#include <cerrno>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

bool webEnginePluginSandboxIsOff()
{
    // The engine reads its switches from both places.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox"))
        return true;
    return QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
}

// The engine's own test: a child that makes a user namespace. The child calls nothing but
// unshare and _exit, which is safe after a fork of a process with threads.
bool webEnginePluginCanMakeUserNamespace()
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

QString WebEnginePlugin::sandboxRefusal()
{
    if (webEnginePluginSandboxIsOff())
        return {};
    if (geteuid() == 0)
        return QStringLiteral("the web engine's sandbox does not run as root");
    if (!webEnginePluginCanMakeUserNamespace())
        return QStringLiteral("the web engine's sandbox needs user namespaces, which this system does not allow");
    return {};
}

WebEnginePage *WebEnginePlugin::createPage(const QString &applicationName, QWidget *parent,
                                           WebEnginePage::Listener listener)
{
    if (!checked_) {
        checked_ = true;
        failure_ = sandboxRefusal();
    }
    if (!failure_.isEmpty())
        return nullptr;
    return new EnginePage(applicationName, parent, std::move(listener));
}

} // namespace platform
