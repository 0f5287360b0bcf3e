#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Where the app keeps its files. The private data folder (the "documents folder" of the
// app) lies under the XDG data location, so XDG_DATA_HOME decides where it is and tests
// or a second user can isolate it. Folders are created owner-only (0700), files 0600.
class AppPaths {
public:
    // An empty root means "$XDG_DATA_HOME/kelvaron" (or ~/.local/share/kelvaron).
    explicit AppPaths(QString root = {});

    QString privateDataDir() const;   // created on first use
    QString documentsDir() const { return privateDataDir(); }
    // Owner-only folder under the system temp folder ("<root>.tmp" for an app given its own
    // root); empty when none can be had.
    QString tempDir() const;
    // The user's Pictures folder (created when missing), where camera photos are kept;
    // "<root>/Pictures" for an app given its own root. Empty when there is none.
    QString picturesDir() const;
    // Owner-only folder for sockets: $XDG_RUNTIME_DIR/kelvaron, else under tempDir().
    QString runtimeDir() const;

    // Creates path (and parents) and makes it 0700. False when it cannot.
    static bool ensurePrivateDir(const QString &path);
    // Writes data atomically to path with mode 0600. False (and the old file kept) on error.
    static bool writePrivateFile(const QString &path, const QByteArray &data);
    // Makes an existing file 0600.
    static bool restrictFile(const QString &path);

private:
    QString root_;
};

} // namespace platform
