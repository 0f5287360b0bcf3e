#include "platform/core/AppPaths.h"

#include "platform/core/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

// A folder at a name anyone could have taken first (the shared temp folder) is ours only
// if it is a real folder, not a link, and belongs to us. Checked before the chmod, which
// would follow a link.
bool ensureOwnedPrivateDir(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}
} // namespace

AppPaths::AppPaths(QString root) : root_(std::move(root)) {}

QString AppPaths::privateDataDir() const
{
    const QString dir = root_.isEmpty() ? xdgDataHome() + QStringLiteral("/kelvaron") : root_;
    ensurePrivateDir(dir);
    return dir;
}

QString AppPaths::picturesDir() const
{
    const QString dir = root_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                        : root_ + QStringLiteral("/Pictures");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    return dir;
}

QString AppPaths::tempDir() const
{
    // An app given its own root (a test, the demo) keeps its scratch files beside it: runs
    // side by side then never take or delete each other's recordings and edits.
    if (!root_.isEmpty()) {
        const QString own = root_ + QStringLiteral(".tmp");
        return ensurePrivateDir(own) ? own : QString();
    }
    const QString dir = QDir::tempPath() + QStringLiteral("/kelvaron-%1").arg(::getuid());
    if (ensureOwnedPrivateDir(dir))
        return dir;
    // Someone else holds the usual name: use a folder of our own with a name nobody can
    // guess, made owner-only by mkdtemp itself, and keep it for the rest of the run.
    static QString fallback;
    if (fallback.isEmpty() || !fallback.startsWith(QDir::tempPath() + u'/') || !ensureOwnedPrivateDir(fallback)) {
        QByteArray pattern = QFile::encodeName(dir + QStringLiteral("-XXXXXX"));
        fallback = ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
        qCWarning(lcPlatformFiles) << "temp folder" << dir << "is not ours; using" << fallback;
    }
    return fallback;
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
