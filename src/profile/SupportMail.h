#pragma once

#include "platform/core/MailComposer.h"

#include <QString>

#include <functional>

namespace platform {
class ViewController;
}

// The mail to support that the profile and the language screen offer: the device and app
// details as its text and the current log file attached, handed to the desktop's mail
// program. The subject names what it is about, when, and who asks.
class SupportMail {
public:
    SupportMail() = delete;

    // The mail program behind the desktop's one door (platform::DesktopHandoff), which
    // hands it only what the door lets through: true when it opened the mail. Replaceable
    // so tests can record instead; an empty opener restores the desktop's mail program.
    using Opener = std::function<bool(const platform::MailComposer::Mail &mail)>;
    static void setOpener(Opener opener);

    // topic is "FeedBack" or "Language". The subject is set only when the user has a
    // display name; the log is attached when it can be read.
    static platform::MailComposer::Mail compose(const QString &topic);
    // Composes and opens the mail, or tells the user there is no mail program
    // ("nomailservice") over presenter.
    static void send(platform::ViewController *presenter, const QString &topic);

private:
    static QString logAttachmentPath();
};
