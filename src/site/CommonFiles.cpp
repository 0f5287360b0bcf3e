#include "site/CommonFiles.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Origin.h"
#include "platform/core/Services.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/RestApi.h"
#include "site/RestCall.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A folder or file name made of safe characters only: no separators, no control
// characters, never "." or "..".
QString safeName(const QString &text, const QString &fallback)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control || c.isNull())
            name.append(u'_');
        else
            name.append(c);
    }
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // File systems count bytes: keep the name short enough, and its extension with it.
    constexpr int kMaxBytes = 160;
    if (name.toUtf8().size() > kMaxBytes) {
        const QString suffix = QFileInfo(name).suffix().left(16);
        QString stem = name.left(name.size() - (suffix.isEmpty() ? 0 : suffix.size() + 1));
        while (!stem.isEmpty() && (stem + u'.' + suffix).toUtf8().size() > kMaxBytes)
            stem.chop(1);
        name = suffix.isEmpty() ? stem : stem + u'.' + suffix;
    }
    return name.isEmpty() ? fallback : name;
}

QString digest(const QString &text, int length)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(length));
}

// One folder per site: its host for a reader, and a digest of the whole address so that
// two sites on one host stay apart.
QString siteFolderName(const QString &site)
{
    const QUrl url(site);
    const QString host = safeName(url.host(), QStringLiteral("site"));
    return host + u'-' + digest(url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments).toString(), 12);
}

QString entryFolderName(const QUrl &remote, const QString &attachmentId)
{
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!attachmentId.isEmpty())
        return plainId.match(attachmentId).hasMatch() ? QStringLiteral("id-") + attachmentId
                                                      : QStringLiteral("id-") + digest(attachmentId, 32);
    return digest(remote.toString(QUrl::FullyEncoded), 32);
}

QString failureText(const HttpErrorHandler &error)
{
    if (error.statusCode == 401 && error.sentTo == HttpErrorHandler::SentTo::SiteWithSession)
        return Bundle::localizedString(QStringLiteral("unAuthorizedError"));
    if (error.httpErrorMassage && !error.httpErrorMassage->isEmpty())
        return *error.httpErrorMassage;
    return Bundle::localizedString(QStringLiteral("httpErrorNetwork"));
}

// A copy kept before answers were judged may be the site's sign-in page saved under the
// file's name: a page where the name says no page is no copy of the file.
bool commonFilesKeptPageForAFile(const QString &path)
{
    if (RestApi::namesAWebPage(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(512).trimmed().toLower();
    if (head.startsWith("\xef\xbb\xbf"))
        head = head.mid(3).trimmed();
    return head.startsWith("<!doctype html") || head.startsWith("<html");
}

} // namespace

CommonFiles::CommonFiles(const Common &common) : entityInfo_(common.entityInfo) {}

CommonFiles::CommonFiles(std::shared_ptr<UserInfo> entityInfo) : entityInfo_(std::move(entityInfo)) {}

QString CommonFiles::downloadsFolder()
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString root = paths ? paths->privateDataDir() : platform::AppPaths().privateDataDir();
    return QDir(root).filePath(QStringLiteral("Downloads"));
}

QString CommonFiles::safeFileName(const QUrl &remote)
{
    // The encoded path keeps an encoded "/" inside its segment; decoded it is made safe.
    const QString encoded = remote.path(QUrl::FullyEncoded);
    const QString segment = encoded.mid(encoded.lastIndexOf(u'/') + 1);
    return safeName(QUrl::fromPercentEncoding(segment.toUtf8()), QStringLiteral("download"));
}

QString CommonFiles::localPath(const QUrl &remote, const QString &attachmentId) const
{
    // Without a stored site (not signed in) the file's own site keeps it apart.
    const QString site = entityInfo_ && entityInfo_->url && !entityInfo_->url->isEmpty()
                             ? *entityInfo_->url
                             : remote.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return QDir(downloadsFolder())
        .filePath(siteFolderName(site) + u'/' + entryFolderName(remote, attachmentId) + u'/' + safeFileName(remote));
}

bool CommonFiles::isSiteFile(const QUrl &remote) const
{
    const platform::Origin site(entityInfo_ && entityInfo_->url ? *entityInfo_->url : QString());
    return site.isWeb() && platform::Origin(remote) == site;
}

bool CommonFiles::clearDownloads()
{
    QDir folder(downloadsFolder());
    return !folder.exists() || folder.removeRecursively();
}

void CommonFiles::downloadFileIfNeeded(QObject *context, const QUrl &remote, const Progress &progress,
                                       const Failure &failure, const Completion &completion,
                                       const QString &attachmentId) const
{
    const QString path = localPath(remote, attachmentId);
    // Only a whole 2xx answer that is no web page in a file's place is ever renamed into
    // place, so what is there is a good copy.
    if (QFileInfo(path).isFile() && commonFilesKeptPageForAFile(path))
        QFile::remove(path);
    if (QFileInfo(path).isFile()) {
        if (completion)
            completion(QUrl::fromLocalFile(path));
        return;
    }

    RestCall call(context, "GET", remote);
    call.log(QStringLiteral("Download File Rest API :"));
    call.successMessage = QStringLiteral("======> Response Success Download File Rest API:");
    if (!remote.isValid() || (remote.scheme() != u"https" && remote.scheme() != u"http")) {
        const HttpErrorHandler error = RestApi::refuse(call, QStringLiteral("Not a web address"));
        if (failure)
            failure(failureText(error));
        return;
    }
    if (!platform::AppPaths::ensurePrivateDir(QFileInfo(path).absolutePath())) {
        const HttpErrorHandler error = RestApi::refuse(call, QStringLiteral("The download folder cannot be made"));
        if (failure)
            failure(failureText(error));
        return;
    }
    if (progress) {
        call.request.progressContext = context;
        call.request.onDownloadProgress = [progress](qint64 received, qint64 total) {
            if (total > 0)
                progress(double(received) / double(total));
        };
    }
    RestApi::download(call, path)
        .done(context,
              [completion](const QString &file) {
                  if (completion)
                      completion(QUrl::fromLocalFile(file));
              })
        .catchError(context, [failure, folder = QFileInfo(path).absolutePath()](const HttpErrorHandler &error) {
            // An empty folder of a failed first download goes with it.
            QDir().rmdir(folder);
            if (failure)
                failure(failureText(error));
        });
}

QString CommonFiles::fileSizeText(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    const qint64 size = info.size();
    if (size <= 1022)
        return QStringLiteral("%1 bytes").arg(size);
    // Fractions are kept: 1,536 bytes are 1.5 KB, not 1 KB.
    const double kilobytes = double(size) / 1024.0;
    if (kilobytes <= 1022.0)
        return QStringLiteral("%1 KB").arg(kilobytes, 0, 'f', 1);
    const double megabytes = kilobytes / 1024.0;
    if (megabytes < 1023.0)
        return QStringLiteral("%1 MB").arg(megabytes, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(megabytes / 1024.0, 0, 'f', 1);
}
