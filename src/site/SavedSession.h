#pragma once

#include "platform/core/Keychain.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace platform {
class AlertController;
}

// The kept session's cookie list (CookieStore's format) where a browser keeps its cookies:
// in the user's keyring, one item per site and user, never in a file. An item kept under
// another name than the stored site's and user's (an older version wrote it before the
// user was known) moves to its own name when it is read. The user default
// "savedSession" holds only the item's account, the mark that a session is kept. The
// keyring is read once per run, when the first caller needs the list, and the list is then
// held in memory; the first frame never waits for it.
//
// A list left by an older version in the user default "savedCookies" (CookieStore's
// storageKey()) is moved into the
// keyring with that first read and taken out of the file once the keyring holds it.
//
// A keyring that is locked, slow or missing keeps the session in memory for this run only:
// nothing is written anywhere else, and the user is told once (the "keychainUnavailable"
// notice, whose retry tries the keyring again).
//
// One per keychain: it lives as the installed keychain's child, so a new set of services
// (a test) starts with nothing read.
class SavedSession final : public QObject {
    Q_OBJECT
public:
    // Of the installed keychain; null without one.
    static SavedSession *current();

    static QString markerKey() { return QStringLiteral("savedSession"); }
    static QString keychainService() { return QStringLiteral("kelvaron"); }
    // The keychain account of the session kept for a site and user.
    static QString accountFor(const QString &siteAddress, const QString &userName);

    bool isRead() const { return read_; }
    // Calls then once the kept list is known: at once when it is, else after the keyring
    // answered (or failed). Reads the keyring on the first call of the run.
    void whenRead(QObject *context, std::function<void()> then);
    // The kept list; nothing while none is kept or it was not read yet.
    const std::optional<QVariantList> &list() const { return list_; }

    // Keeps list (for the stored site and user) in place of any earlier one.
    void save(const QVariantList &list);
    // Forgets the kept session here and in the keyring.
    void remove();
    // Moves the kept session to the item of the stored site and user when it is kept under
    // another: a sign-in saves the session's cookies before it knows whose they are.
    void followRecord();

    // The kept list of the installed keychain's session; nothing without one.
    static std::optional<QVariantList> savedList();
    // Forgets the installed keychain's kept session.
    static void removeSaved();

    // Other secrets that outlive a session (a withdrawal's cookies): written to the keyring
    // and held in memory for the run, so a keyring that fails loses them only with the run.
    void keepSecret(const QString &account, const QString &secret);
    std::optional<QString> secretThisRun(const QString &account) const;
    void forgetSecret(const QString &account);

signals:
    // The keyring could not be read or written: the session lives in memory only.
    void keyringFailed();

private:
    explicit SavedSession(platform::Keychain *keychain);
    void startRead();
    void finishRead(std::optional<QVariantList> list);
    void writeKept();
    void failed(const platform::KeychainError &error, std::function<void()> retry);

    platform::Keychain *keychain_;
    bool read_ = false;
    bool reading_ = false;
    // Bumped by every change, so an answer about an older state is dropped.
    int generation_ = 0;
    std::optional<QVariantList> list_;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
    QPointer<platform::AlertController> notice_;
    bool toldNoKeyring_ = false;
    QHash<QString, QString> secrets_;
};
