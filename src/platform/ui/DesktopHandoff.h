#pragma once

#include "platform/core/MailComposer.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// The one way out of the app to the desktop's programs (its browser, mail and telephone
// programs, its viewers and file manager). Whatever a page, a comment, a field or the site
// names is handed on only as far as its program needs it: a web page over http or https
// whose address hides no other host in a user-info part; a mail to its addresses with its
// subject, body, cc and bcc (an "attach" or any other header would make some mail programs
// attach a file of this machine); a telephone number. Anything else goes nowhere.
//
// The app's own files (a download it kept, its folder, the log it attaches to a support
// mail) are a separate entry that takes a path, and only one inside the app's own folders:
// never an address the site named.
class DesktopHandoff {
public:
    DesktopHandoff() = delete;

    // What the desktop would be handed for address: rebuilt from the parts its program
    // needs; invalid when it is to go nowhere.
    static QUrl allowed(const QUrl &address);
    // Hands address, as allowed() leaves it, to the desktop. False when it went nowhere:
    // refused here, or no program took it.
    static bool openOnDesktop(const QUrl &address);

    // A file of the user's own that the user handed the app (a document picked to attach):
    // from then on it, and the folder it is in, count as the app's own.
    static void keepUsersFile(const QString &path);
    // Whether path is a file or folder of the app's own (inside its private data or scratch
    // folder, or a file the user handed it, or that file's folder), links resolved first.
    static bool isOwnPath(const QString &path);
    // Opens the app's own file or folder with the desktop's program for it.
    static bool openOwnFile(const QString &path);
    // Starts the desktop's mail program on a mail the app itself wrote: its attachment goes
    // along only when it is the app's own file; recipients pass the same test as a mail
    // link's addresses.
    static bool composeMail(const MailComposer::Mail &mail);

    // The desktop itself, replaced (tests record what it was handed); none restores it.
    using Desktop = std::function<bool(const QUrl &url)>;
    static void setDesktop(Desktop desktop);
    using MailProgram = std::function<bool(const MailComposer::Mail &mail)>;
    static void setMailProgram(MailProgram program);
};

} // namespace platform
