#include "platform/core/MailComposer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::MailComposer;

namespace {
// A stand-in mail program that writes each argument it gets on a line of its own.
QString recordingProgram(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("mailer"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

TEST(MailComposerTest, HandsTheMailToTheProgramAsArgumentsNeverThroughAShell)
{
    QTemporaryDir dir;
    MailComposer composer(recordingProgram(dir));
    ASSERT_TRUE(composer.canSendMail());
    MailComposer::Mail mail;
    mail.recipients = {QStringLiteral("support@example.com"), QStringLiteral("--attach=/etc/passwd")};
    mail.subject = QStringLiteral("Kelvaron: Log - 1.5; touch $HOME/owned `id`");
    mail.body = QStringLiteral("line one\nline \"two\"");
    mail.attachmentPath = dir.filePath(QStringLiteral("Kelvaron.txt"));
    ASSERT_TRUE(composer.send(mail));

    QFile args(dir.filePath(QStringLiteral("mailer.args")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists(); }, 5000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString received = QString::fromUtf8(args.readAll());
    EXPECT_EQ(received, QStringLiteral("--utf8\n--subject\nKelvaron: Log - 1.5; touch $HOME/owned `id`\n--body\nline one\n"
                                       "line \"two\"\n--attach\n")
                            + mail.attachmentPath + QStringLiteral("\nsupport@example.com\n"))
        << "texts arrive unchanged; a recipient that looks like an option is dropped";
}

TEST(MailComposerTest, AMissingProgramCannotSend)
{
    for (const QString &program : {QStringLiteral("kelvaron-no-such-mailer"), QStringLiteral("/nonexistent/xdg-email")}) {
        MailComposer composer(program);
        EXPECT_FALSE(composer.canSendMail()) << program.toStdString();
        EXPECT_FALSE(composer.send({}));
    }
}
