/*
 * Checks where AppPaths puts the app's private, temp and runtime folders and that nobody but the
 * owner can enter them or read the files written there. Each test has a scratch directory of its
 * own and points HOME, TMPDIR or the XDG variables into it through ScopedEnv, which restores them
 * at the end of the scope. The helpers then read modes and owners straight from the file system.
 * Environment and umask belong to the whole process, so these tests must not run side by side in
 * threads.
 */
#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::AppPaths;

// Sets an environment variable (or unsets it, for a null value) for one scope.
class ScopedEnv {
public:
    // The initialisers save the old state before the body changes it. had_ is needed because
    // qgetenv returns an empty array both for an unset variable and for one set to nothing. Only
    // the pointer to the name is stored, so the name must outlive the object, as a literal does.
    ScopedEnv(const char *name, const QString &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

// lstat reports on a link itself and not on its target. The mask 07777 also keeps the setuid,
// setgid and sticky bits, so a comparison with 0700 rules those out too. A missing path gives -1,
// which equals no mode.
int appPathsModeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A link fails the S_ISDIR test, since lstat does not follow it, so even a link to a folder of our
// own does not count as ours.
bool ownedByUs(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Under a umask of 077 a folder created with 0777 would come out as 0700 and hide a forgotten
// mode. With 0 the mode asked for is the mode found.
struct AppPathsTest : ::testing::Test {
    QTemporaryDir scratch;
    // Modes must not depend on the umask the app was started with.
    mode_t oldMask = ::umask(0);
    ~AppPathsTest() override { ::umask(oldMask); }
    QString at(const QString &rel) const { return scratch.filePath(rel); }
};

TEST_F(AppPathsTest, XdgDataHomeDecidesWhereThePrivateFolderIs)
{
    // Moves the fallback location into the scratch directory, so the relative and unset cases do
    // not touch the real home.
    ScopedEnv home("HOME", at(QStringLiteral("home")));
    struct Case {
        const char *what;
        QString xdgDataHome;
        QString expected;
    };
    const Case cases[] = {
            {"absolute XDG_DATA_HOME", at(QStringLiteral("xdg")), at(QStringLiteral("xdg/kelvaron"))},
            {"relative XDG_DATA_HOME is ignored", QStringLiteral("relative/data"),
             at(QStringLiteral("home/.local/share/kelvaron"))},
            {"unset XDG_DATA_HOME", QString(), at(QStringLiteral("home/.local/share/kelvaron"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        AppPaths paths;
        EXPECT_EQ(paths.privateDataDir(), c.expected);
        EXPECT_EQ(paths.documentsDir(), c.expected);
        EXPECT_EQ(appPathsModeOf(c.expected), 0700);
    }
    // An explicit root is used exactly as given, with no app folder appended, and missing parents
    // are created.
    EXPECT_EQ(AppPaths(at(QStringLiteral("explicit/root"))).privateDataDir(), at(QStringLiteral("explicit/root")));
    EXPECT_EQ(appPathsModeOf(at(QStringLiteral("explicit/root"))), 0700);
    // Two apps with roots of their own (tests side by side) share no scratch folder.
    const QString ownTemp = AppPaths(at(QStringLiteral("explicit/root"))).tempDir();
    EXPECT_EQ(ownTemp, at(QStringLiteral("explicit/root.tmp")));
    EXPECT_EQ(appPathsModeOf(ownTemp), 0700);
    EXPECT_NE(AppPaths(at(QStringLiteral("other/root"))).tempDir(), ownTemp);
}

TEST_F(AppPathsTest, WritePrivateFileIsOwnerOnlyAndReplacesContent)
{
    const QString path = at(QStringLiteral("token.json"));
    ASSERT_TRUE(AppPaths::writePrivateFile(path, "first"));
    EXPECT_EQ(appPathsModeOf(path), 0600);

    // An existing file readable by others is narrowed when rewritten.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(AppPaths::writePrivateFile(path, "second"));
    EXPECT_EQ(appPathsModeOf(path), 0600);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{QStringLiteral("token.json")})
            << "no temporary file is left behind";

    // Unlike the folder getters, writing a file creates no missing parents: it reports failure.
    EXPECT_FALSE(AppPaths::writePrivateFile(at(QStringLiteral("missing/folder/file")), "x"));
}

TEST_F(AppPathsTest, TempAndRuntimeFoldersAreOwnerOnly)
{
    ScopedEnv tmp("TMPDIR", at(QStringLiteral("tmp")));
    QDir().mkpath(at(QStringLiteral("tmp")));
    AppPaths paths;
    const QString temp = paths.tempDir();
    EXPECT_TRUE(temp.startsWith(at(QStringLiteral("tmp/")))) << temp.toStdString();
    EXPECT_TRUE(ownedByUs(temp));
    EXPECT_EQ(appPathsModeOf(temp), 0700);

    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", at(QStringLiteral("run")));
        QDir().mkpath(at(QStringLiteral("run")));
        // paths was built before this variable was set, so runtimeDir() has to read the
        // environment when it is called.
        EXPECT_EQ(paths.runtimeDir(), at(QStringLiteral("run/kelvaron")));
        EXPECT_EQ(appPathsModeOf(at(QStringLiteral("run/kelvaron"))), 0700);
    }
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", QString());
    const QString runtime = paths.runtimeDir();
    // With no runtime directory from the system, the folder goes inside the temp folder, which is
    // already owner-only.
    EXPECT_TRUE(runtime.startsWith(temp + u'/')) << runtime.toStdString();
    EXPECT_EQ(appPathsModeOf(runtime), 0700);
}

// The temp folder has a predictable name in a folder everyone can write to: a link or a
// folder planted there by someone else must not become ours.
TEST_F(AppPathsTest, TempFolderIsNeverOneSomeoneElsePlanted)
{
    ScopedEnv tmp("TMPDIR", at(QStringLiteral("shared")));
    QDir().mkpath(at(QStringLiteral("shared")));
    // For user id 1000 this is shared/kelvaron-1000. It has to match the name tempDir() tries
    // first, or the planted link is never in the way and the test proves nothing.
    const QString predictable = at(QStringLiteral("shared/kelvaron-%1").arg(::getuid()));
    const QString victim = at(QStringLiteral("victim"));
    QDir().mkpath(victim);
    // Mode 0755 differs from the 0700 that tempDir() applies, so a mode change made through the
    // link would show on the victim.
    ASSERT_TRUE(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::link(victim, predictable));

    const QString planted = AppPaths().tempDir();
    EXPECT_NE(QFileInfo(planted).canonicalFilePath(), QFileInfo(victim).canonicalFilePath());
    EXPECT_TRUE(ownedByUs(planted)) << planted.toStdString();
    EXPECT_EQ(appPathsModeOf(planted), 0700);
    EXPECT_EQ(appPathsModeOf(victim), 0755) << "the link's target is left alone";

    if (::geteuid() != 0)
        return;   // only root can hand a folder to another user
    // Removes the link and not its target, which frees the name for a real folder.
    ASSERT_TRUE(QFile::remove(predictable));
    QDir().mkpath(predictable);
    // The name now holds a genuine folder with another owner, so only a check of the owner can
    // turn it down.
    ASSERT_EQ(::chown(QFile::encodeName(predictable).constData(), 65534, 65534), 0);
    const QString foreign = AppPaths().tempDir();
    EXPECT_NE(foreign, predictable);
    EXPECT_TRUE(ownedByUs(foreign)) << foreign.toStdString();
}

} // namespace
