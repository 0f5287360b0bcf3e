#include "platform/core/MailComposer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

MailComposer::MailComposer(QString program) : program_(std::move(program)) {}

QString MailComposer::resolvedProgram() const
{
    if (program_.contains(u'/')) {
        const QFileInfo file(program_);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program_);
}

bool MailComposer::canSendMail() const
{
    return !resolvedProgram().isEmpty();
}

QStringList MailComposer::arguments(const Mail &mail)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!mail.subject.isEmpty())
        args << QStringLiteral("--subject") << mail.subject;
    if (!mail.body.isEmpty())
        args << QStringLiteral("--body") << mail.body;
    if (!mail.attachmentPath.isEmpty())
        args << QStringLiteral("--attach") << mail.attachmentPath;
    // Recipients last; one that looks like an option is no address.
    for (const QString &to : mail.recipients)
        if (!to.isEmpty() && !to.startsWith(u'-'))
            args << to;
    return args;
}

bool MailComposer::send(const Mail &mail) const
{
    const QString program = resolvedProgram();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments(mail));
}

} // namespace platform
