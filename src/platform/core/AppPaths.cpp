#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

namespace {
constexpr QFileDevice::Permissions kOwnerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString xdgDataHome()
{
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return env;
    return QDir::homePath() + QStringLiteral("/.local/share");
}
} // namespace

AppPaths::AppPaths(QString root) : root_(std::move(root)) {}

QString AppPaths::privateDataDir() const
{
    const QString dir = root_.isEmpty() ? xdgDataHome() + QStringLiteral("/kelvaron") : root_;
    ensurePrivateDir(dir);
    return dir;
}

QString AppPaths::tempDir() const
{
    const QString dir = QDir::tempPath() + QStringLiteral("/kelvaron-%1").arg(::getuid());
    ensurePrivateDir(dir);
    return dir;
}

QString AppPaths::runtimeDir() const
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString dir = (!runtime.isEmpty() && QDir(runtime).exists()) ? runtime + QStringLiteral("/kelvaron")
                                                                       : tempDir() + QStringLiteral("/run");
    ensurePrivateDir(dir);
    return dir;
}

bool AppPaths::ensurePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, kOwnerDir);
}

bool AppPaths::writePrivateFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict before the first byte lands, so the content is never readable by others.
    file.setPermissions(kOwnerFile);
    if (file.write(data) != data.size())
        return false;
    return file.commit() && restrictFile(path);
}

bool AppPaths::restrictFile(const QString &path) { return QFile::setPermissions(path, kOwnerFile); }

} // namespace platform
