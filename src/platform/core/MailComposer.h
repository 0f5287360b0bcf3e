#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Hands a mail to the desktop's mail program through xdg-email: the user sees it in their
// own composer and sends it from there. Arguments go to the program as a list, never
// through a shell, so no text of the mail can become a command.
class MailComposer {
public:
    struct Mail {
        QStringList recipients;
        QString subject;
        QString body;
        // A file to attach; none when empty.
        QString attachmentPath;
    };

    // program: a name looked up on PATH, or a path.
    explicit MailComposer(QString program = QStringLiteral("xdg-email"));

    QString program() const { return program_; }
    void setProgram(const QString &program) { program_ = program; }

    // Whether the mail program is there to be started.
    bool canSendMail() const;
    // Starts the mail program, without waiting for it; false when it could not be started.
    bool send(const Mail &mail) const;
    // What send() passes to the program.
    static QStringList arguments(const Mail &mail);

private:
    QString resolvedProgram() const;

    QString program_;
};

} // namespace platform
