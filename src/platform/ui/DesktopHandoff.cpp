/*
 * Decides which links, files and mails may leave the app for the desktop, and hands over those
 * that pass. Links are sorted by scheme in allowed, which rebuilds mail and telephone links from
 * checked parts. Files must lie in the app's folders or have been registered through
 * keepUsersFile, and a mail's attachment has to meet the same test. What passes goes to
 * QDesktopServices or MailComposer, unless setDesktop or setMailProgram installed a replacement.
 * The replacements and the registered files are shared by the whole process.
 */
#include "platform/ui/DesktopHandoff.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Origin.h"
#include "platform/core/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDesktopHandoff, "kelvaron.ui.desktop")

namespace platform {

namespace {

DesktopHandoff::Desktop &desktopHandoffDesktop()
{
    static DesktopHandoff::Desktop desktop;
    return desktop;
}

DesktopHandoff::MailProgram &desktopHandoffMailProgram()
{
    static DesktopHandoff::MailProgram program;
    return program;
}

// Canonical paths added by keepUsersFile. Nothing takes an entry out, so each stays until the
// process ends.
QSet<QString> &desktopHandoffUsersFiles()
{
    static QSet<QString> files;
    return files;
}

// One mailbox as a mail program reads it from a link: something@somewhere and nothing that
// could start another header, another address or an option of the program.
bool desktopHandoffIsMailbox(const QString &address)
{
    static const QRegularExpression mailbox(QStringLiteral(R"(^[^\s@?&#%<>"\\,;:()\[\]-][^\s@?&#%<>"\\,;:()\[\]]*@[^\s@?&#%<>"\\,;:()\[\]]+$)"));
    // The pattern alone would let these through: \s does not cover zero-width or bidirectional
    // marks, and $ also matches before a final newline.
    for (const QChar c : address)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return mailbox.match(address).hasMatch();
}

// Appends the mailboxes of a comma-separated list; false when one of them is none.
bool desktopHandoffTakeMailboxes(const QString &list, QStringList &into)
{
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        if (!desktopHandoffIsMailbox(address))
            return false;
        into.append(address);
    }
    return true;
}

QByteArray desktopHandoffMailboxes(const QStringList &addresses)
{
    QByteArrayList encoded;
    for (const QString &address : addresses)
        encoded.append(QUrl::toPercentEncoding(address, "@!$'*+="));
    return encoded.join(',');
}

// Rebuilt from the parts a mail program needs, each encoded afresh: whatever else the link
// carried (attach, attachment, file, in-reply-to, any case, any encoding) is not in it.
QUrl desktopHandoffMail(const QUrl &link)
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    bool hasSubject = false;
    bool hasBody = false;
    if (!desktopHandoffTakeMailboxes(link.path(QUrl::FullyDecoded), to))
        return {};
    // The query is split while still encoded. Decoding first would turn a %26 inside a subject
    // into an ampersand that starts another item.
    const QUrlQuery query(link.query(QUrl::FullyEncoded));
    for (const auto &[encodedKey, encodedValue] : query.queryItems(QUrl::FullyEncoded)) {
        // Decoding, trimming and lowering the key makes "CC" and "%63c" both count as cc.
        const QString key = QUrl::fromPercentEncoding(encodedKey.toUtf8()).trimmed().toLower();
        // A plus sign stays a plus, since mailto links do not use it for a space.
        const QString value = QUrl::fromPercentEncoding(encodedValue.toUtf8());
        if (key == u"to" || key == u"cc" || key == u"bcc") {
            QStringList &list = key == u"cc" ? cc : key == u"bcc" ? bcc : to;
            // One bad mailbox refuses the whole link rather than quietly changing who receives the
            // mail.
            if (!desktopHandoffTakeMailboxes(value, list))
                return {};
        } else if (key == u"subject" && !hasSubject) {
            // The first subject wins; a repeated one matches no branch and is dropped, as is any
            // unknown key.
            subject = value;
            hasSubject = true;
        } else if (key == u"body" && !hasBody) {
            body = value;
            hasBody = true;
        }
    }
    if (to.isEmpty() && cc.isEmpty() && bcc.isEmpty())
        return {};
    QByteArray text = "mailto:" + desktopHandoffMailboxes(to);
    QByteArrayList headers;
    if (hasSubject)
        headers.append("subject=" + QUrl::toPercentEncoding(subject));
    if (hasBody)
        headers.append("body=" + QUrl::toPercentEncoding(body));
    if (!cc.isEmpty())
        headers.append("cc=" + desktopHandoffMailboxes(cc));
    if (!bcc.isEmpty())
        headers.append("bcc=" + desktopHandoffMailboxes(bcc));
    if (!headers.isEmpty())
        text += '?' + headers.join('&');
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

// The number alone: a telephone program dials it, whatever parameters came with it.
QUrl desktopHandoffTelephone(const QUrl &link)
{
    // Digits with the usual separators, after an optional plus: "+49 (30) 12-3" passes, while
    // "*21" does not. Only the spaces are removed later.
    static const QRegularExpression number(QStringLiteral(R"(^\+?[0-9][0-9 ().\-]*$)"));
    QString dialled = link.path(QUrl::FullyDecoded);
    // Parameters start at the first semicolon, so "+4930123;ext=5" leaves "+4930123".
    dialled.truncate(dialled.indexOf(u';') < 0 ? dialled.size() : dialled.indexOf(u';'));
    dialled = dialled.trimmed();
    // A query or fragment refuses the link outright, unlike parameters, which are cut off.
    if (!link.query().isEmpty() || !link.fragment().isEmpty() || !number.match(dialled).hasMatch())
        return {};
    dialled.remove(u' ');
    return QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(dialled, "+()-."), QUrl::StrictMode);
}

QStringList desktopHandoffOwnFolders()
{
    const AppPaths fallback;
    const AppPaths *paths = Services::current().paths ? Services::current().paths : &fallback;
    QStringList folders;
    for (const QString &folder : {paths->privateDataDir(), paths->tempDir()}) {
        // The canonical path is empty for a folder that does not exist. Such an entry has to stay
        // out: in isOwnPath an empty folder plus the slash would be a prefix of every absolute
        // Unix path.
        const QString real = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!real.isEmpty())
            folders.append(real);
    }
    return folders;
}

bool desktopHandoffHand(const QUrl &url)
{
    const DesktopHandoff::Desktop &desktop = desktopHandoffDesktop();
    return desktop ? desktop(url) : QDesktopServices::openUrl(url);
}

} // namespace

// An invalid QUrl is the refusal. Mail and telephone links come back rebuilt, so callers must open
// the result and not the address they passed in.
QUrl DesktopHandoff::allowed(const QUrl &address)
{
    if (!address.isValid())
        return {};
    const QString scheme = address.scheme().toLower();
    if (scheme == u"mailto")
        return desktopHandoffMail(address);
    if (scheme == u"tel")
        return desktopHandoffTelephone(address);
    const Origin origin(address);
    // "https://desk.example.com@elsewhere.test" reads as the site and leads elsewhere.
    if (!origin.isWeb() || !origin.isValid() || origin.hasUserInfo())
        return {};
    return address;
}

bool DesktopHandoff::openOnDesktop(const QUrl &address)
{
    const QUrl handed = allowed(address);
    if (!handed.isValid()) {
        // Only the scheme is logged, which keeps addresses and message texts out of the log.
        qCInfo(lcDesktopHandoff) << "not handed to the desktop: a link of scheme" << address.scheme();
        return false;
    }
    if (!desktopHandoffHand(handed)) {
        qCWarning(lcDesktopHandoff) << "the desktop has no program for" << handed.scheme() << "links";
        return false;
    }
    return true;
}

void DesktopHandoff::keepUsersFile(const QString &path)
{
    const QFileInfo file(path);
    // The file has to exist by now, because a missing one has no canonical path. That form is
    // stored because isOwnPath looks up resolved paths.
    if (!path.isEmpty() && QDir::isAbsolutePath(path) && file.isFile())
        desktopHandoffUsersFiles().insert(file.canonicalFilePath());
}

bool DesktopHandoff::isOwnPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // Links and ".." are resolved before comparing, so a link inside an app folder is judged by
    // where it leads. A path that does not exist resolves to nothing and is refused.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    const QSet<QString> &users = desktopHandoffUsersFiles();
    if (users.contains(real))
        return true;
    // The folder directly holding a registered file is accepted too, but not its other files:
    // registering /a/b.pdf admits /a here and not /a/c.pdf.
    for (const QString &file : users)
        if (QFileInfo(file).absolutePath() == real)
            return true;
    // The added slash keeps a sibling with the same beginning out: /tmp/app does not admit
    // /tmp/app2.
    for (const QString &folder : desktopHandoffOwnFolders())
        if (real == folder || real.startsWith(folder + u'/'))
            return true;
    return false;
}

bool DesktopHandoff::openOwnFile(const QString &path)
{
    if (!isOwnPath(path)) {
        qCWarning(lcDesktopHandoff) << "not handed to the desktop: a file outside the app's folders";
        return false;
    }
    // Hands over the resolved path, the form isOwnPath compared, rather than the one given.
    return desktopHandoffHand(QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
}

bool DesktopHandoff::composeMail(const MailComposer::Mail &mail)
{
    MailComposer::Mail handed;
    // Unusable recipients are left out one by one, whereas a mail link holding one is refused
    // whole.
    for (const QString &address : mail.recipients)
        if (desktopHandoffIsMailbox(address.trimmed()))
            handed.recipients.append(address.trimmed());
    if (handed.recipients.isEmpty())
        return false;
    handed.subject = mail.subject;
    handed.body = mail.body;
    // The isFile test is needed because isOwnPath also accepts folders. An attachment that fails
    // is left out and the mail still goes on without it.
    if (!mail.attachmentPath.isEmpty() && QFileInfo(mail.attachmentPath).isFile() && isOwnPath(mail.attachmentPath))
        handed.attachmentPath = QFileInfo(mail.attachmentPath).canonicalFilePath();
    const MailProgram &program = desktopHandoffMailProgram();
    if (program)
        return program(handed);
    const MailComposer composer;
    return composer.canSendMail() && composer.send(handed);
}

// An empty function brings QDesktopServices back, since desktopHandoffHand tests it at each call.
void DesktopHandoff::setDesktop(Desktop desktop) { desktopHandoffDesktop() = std::move(desktop); }

// Likewise, an empty program returns composeMail to MailComposer.
void DesktopHandoff::setMailProgram(MailProgram program) { desktopHandoffMailProgram() = std::move(program); }

} // namespace platform
