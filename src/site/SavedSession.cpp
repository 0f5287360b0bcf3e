#include "site/SavedSession.h"

#include "site/AppLog.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

platform::UserDefaults *defaults() { return platform::Services::current().defaults; }

QString keptAccount()
{
    platform::UserDefaults *d = defaults();
    return d ? d->stringValue(SavedSession::markerKey()) : QString();
}

// The account of the session the stored site and user would keep now.
QString currentAccount()
{
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();
    return SavedSession::accountFor(record && record->url ? *record->url : QString(),
                                    record && record->userName ? *record->userName : QString());
}

std::optional<QVariantList> listFrom(const QString &secret)
{
    const QJsonDocument document = QJsonDocument::fromJson(secret.toUtf8());
    if (!document.isArray())
        return std::nullopt;   // not what we write: trust none of it
    return document.array().toVariantList();
}

QString secretOf(const QVariantList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact));
}

} // namespace

SavedSession::SavedSession(platform::Keychain *keychain) : QObject(keychain), keychain_(keychain) {}

SavedSession *SavedSession::current()
{
    platform::Keychain *keychain = platform::Services::current().keychain;
    if (!keychain)
        return nullptr;
    if (auto *found = keychain->findChild<SavedSession *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SavedSession(keychain);
}

std::optional<QVariantList> SavedSession::savedList()
{
    SavedSession *session = current();
    return session ? session->list() : std::nullopt;
}

void SavedSession::removeSaved()
{
    if (SavedSession *session = current())
        session->remove();
}

QString SavedSession::accountFor(const QString &siteAddress, const QString &userName)
{
    return QStringLiteral("session %1 %2").arg(siteAddress, userName);
}

void SavedSession::whenRead(QObject *context, std::function<void()> then)
{
    if (read_) {
        then();
        return;
    }
    waiting_.append({QPointer<QObject>(context), std::move(then)});
    if (!reading_)
        startRead();
}

void SavedSession::startRead()
{
    reading_ = true;
    platform::UserDefaults *d = defaults();
    if (d && d->contains(CookieStore::storageKey())) {
        // An older version's list: it is the session, and it moves into the keyring.
        finishRead(d->variantList(CookieStore::storageKey()));
        writeKept();
        return;
    }
    const QString account = keptAccount();
    if (account.isEmpty()) {
        finishRead(std::nullopt);
        return;
    }
    const int generation = generation_;
    QPointer<SavedSession> self(this);
    keychain_->readPassword(keychainService(), account)
            .observe([self, generation, account](const platform::Settled<QString, platform::KeychainError> &read) {
                if (!self || self->generation_ != generation)
                    return;
                if (read.value) {
                    self->finishRead(listFrom(*read.value));
                    self->followRecord();
                    return;
                }
                if (read.error->code == platform::KeychainError::Code::NotFound) {
                    // The keyring lost it (or the user removed it): no session is kept.
                    if (platform::UserDefaults *d = defaults(); d && keptAccount() == account)
                        d->remove(markerKey());
                    self->finishRead(std::nullopt);
                    return;
                }
                self->finishRead(std::nullopt);
                // Nothing was saved meanwhile: the kept session may still come, for later calls.
                self->failed(*read.error, [self, generation] {
                    if (self && self->generation_ == generation && !self->list_ && !self->reading_) {
                        self->read_ = false;
                        self->startRead();
                    }
                });
            });
}

void SavedSession::finishRead(std::optional<QVariantList> list)
{
    read_ = true;
    reading_ = false;
    list_ = std::move(list);
    const auto waiting = std::exchange(waiting_, {});
    for (const auto &[context, then] : waiting)
        if (context)
            then();
}

void SavedSession::save(const QVariantList &list)
{
    if (read_ && list_ == list)
        return;   // the keyring holds it already (or is being told)
    ++generation_;
    finishRead(list);
    // An older version's list is stale now, whatever the keyring does with this one.
    if (platform::UserDefaults *d = defaults(); d && d->contains(CookieStore::storageKey())) {
        d->remove(CookieStore::storageKey());
        d->sync();
    }
    writeKept();
}

void SavedSession::writeKept()
{
    if (!list_)
        return;
    const QString account = currentAccount();
    const QString earlier = keptAccount();
    const int generation = generation_;
    QPointer<SavedSession> self(this);
    keychain_->writePassword(keychainService(), account, secretOf(*list_))
            .observe([self, generation, account, earlier](const platform::Settled<bool, platform::KeychainError> &written) {
                if (!self)
                    return;
                platform::UserDefaults *d = defaults();
                if (written.error) {
                    // An older session the keyring may still hold must not come back next run.
                    if (d && self->generation_ == generation)
                        d->remove(markerKey());
                    self->failed(*written.error, [self] {
                        if (self)
                            self->writeKept();
                    });
                    return;
                }
                if (self->generation_ != generation) {
                    // Removed or moved meanwhile: what was just written must not outlive the
                    // session, nor stay under a name that is no longer its own.
                    if (!self->list_ || account != currentAccount())
                        self->keychain_->deletePassword(keychainService(), account);
                    return;
                }
                if (!d)
                    return;
                d->setString(markerKey(), account);
                if (!earlier.isEmpty() && earlier != account)
                    self->keychain_->deletePassword(keychainService(), earlier);
                if (d->contains(CookieStore::storageKey())) {
                    d->remove(CookieStore::storageKey());
                    qCInfo(lcAppStore) << "the kept session moved from the preferences file into the keyring";
                }
                d->sync();
            });
}

void SavedSession::remove()
{
    ++generation_;
    finishRead(std::nullopt);
    QStringList accounts{keptAccount(), currentAccount()};
    accounts.removeAll(QString());
    accounts.removeDuplicates();
    if (platform::UserDefaults *d = defaults()) {
        d->remove(markerKey());
        d->remove(CookieStore::storageKey());
    }
    for (const QString &account : std::as_const(accounts))
        keychain_->deletePassword(keychainService(), account);
}

void SavedSession::followRecord()
{
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();
    if (!read_ || !list_ || !record || !record->url || record->url->isEmpty() || keptAccount() == currentAccount())
        return;
    ++generation_;
    writeKept();
}

void SavedSession::keepSecret(const QString &account, const QString &secret)
{
    secrets_.insert(account, secret);
    keychain_->writePassword(keychainService(), account, secret)
            .observe([](const platform::Settled<bool, platform::KeychainError> &written) {
                if (written.error)
                    qCWarning(lcAppStore).noquote() << "the keyring did not take a secret, it is kept for this run only:"
                                                    << written.error->message;
            });
}

std::optional<QString> SavedSession::secretThisRun(const QString &account) const
{
    const auto it = secrets_.constFind(account);
    return it == secrets_.cend() ? std::nullopt : std::optional<QString>(*it);
}

void SavedSession::forgetSecret(const QString &account)
{
    secrets_.remove(account);
    keychain_->deletePassword(keychainService(), account);
}

void SavedSession::failed(const platform::KeychainError &error, std::function<void()> retry)
{
    qCWarning(lcAppStore).noquote() << "the keyring did not take the session, it is kept for this run only:"
                                    << error.message;
    emit keyringFailed();
    if (notice_)
        return;
    if (error.code == platform::KeychainError::Code::NoBackend) {
        // No keyring in this system: trying again cannot help, so it is said once a run.
        if (toldNoKeyring_)
            return;
        auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("keychainMissing")), QString(),
                                                    platform::AlertController::Style::Alert);
        alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
        notice_ = alert;
        // Told only once it could be shown: without a window to show it in, the next failure says it.
        toldNoKeyring_ = platform::ViewController::presentOnRootViewController(alert, true, {}, false);
        return;
    }
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("keychainUnavailable")), QString(),
                                                platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    alert->addAction(Bundle::localized(QStringLiteral("tapAgain")), platform::AlertAction::Style::Default,
                     [retry = std::move(retry)](platform::AlertAction *) { retry(); });
    notice_ = alert;
    platform::ViewController::presentOnRootViewController(alert, true, {}, false);
}
