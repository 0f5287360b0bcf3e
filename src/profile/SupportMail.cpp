/*
 * Puts together a support mail from the settings, the stored user, the device details and a copy
 * of the log, and hands it to the desktop. send calls compose, which in turn calls
 * logAttachmentPath. Missing settings, user name or log leave their part of the mail empty and do
 * not stop it; only a failed hand-off is reported to the user.
 */
#include "profile/SupportMail.h"

#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/UserDetails.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace {

// Names both the subject and the attached copy, so it must not be empty.
QString supportMailBundleName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Kelvaron") : name;
}

} // namespace

void SupportMail::setOpener(Opener replacement) { platform::DesktopHandoff::setMailProgram(std::move(replacement)); }

// Returns an empty path when the log cannot be opened, there is no temporary folder or the copy
// cannot be written.
QString SupportMail::logAttachmentPath()
{
    QFile log(LogFile::shared().currentLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString folder = paths ? paths->tempDir() : QString();
    if (folder.isEmpty())
        return {};
    // The mail program gets a copy named for the app, not the live file the log keeps writing.
    const QString copy = folder + u'/' + supportMailBundleName() + QStringLiteral(".txt");
    return platform::AppPaths::writePrivateFile(copy, log.readAll()) ? copy : QString();
}

platform::MailComposer::Mail SupportMail::compose(const QString &topic)
{
    platform::MailComposer::Mail mail;
    // Without settings the mail has no recipient but is still composed.
    if (const platform::AppSettings *settings = platform::Services::current().settings)
        mail.recipients = {settings->supportMailAddress()};
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    if (user && user->userInfodisplayName) {
        const platform::Clock *clock = platform::Services::current().clock;
        const qint64 ms = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
        // The time is in seconds since the epoch with three decimals: 1700000000123 ms gives
        // "Kelvaron: FeedBack - 1700000000.123 - " and then the display name.
        mail.subject = supportMailBundleName() + QStringLiteral(": ") + topic + QStringLiteral(" - ")
                       + QString::number(double(ms) / 1000.0, 'f', 3) + QStringLiteral(" - ") + *user->userInfodisplayName;
    }
    mail.body = LogFile::deviceAndAppSpecs();
    // A log that cannot be read leaves the mail without it; the mail is still worth sending.
    mail.attachmentPath = logAttachmentPath();
    return mail;
}

void SupportMail::send(platform::ViewController *presenter, const QString &topic)
{
    // The mail is tried first in either case; a null presenter only means that a failure goes
    // unreported.
    if (platform::DesktopHandoff::composeMail(compose(topic)) || !presenter)
        return;
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("nomailservice")), QString());
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
    presenter->present(alert, true);
}
