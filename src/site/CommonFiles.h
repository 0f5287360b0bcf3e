#pragma once

#include "site/UserInfo.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class Common;
class QObject;

// Local files of attachments: copies of remote files kept once downloaded, and their sizes
// as shown to the user.
class CommonFiles {
public:
    using Progress = std::function<void(double fraction)>;
    using Failure = std::function<void(const QString &message)>;
    using Completion = std::function<void(const QUrl &localFile)>;

    explicit CommonFiles(const Common &common);
    explicit CommonFiles(std::shared_ptr<UserInfo> entityInfo);

    // The local copy of remote. A copy made before is handed to completion at once, with
    // no request; otherwise the file is downloaded through the REST call base and handed
    // over once the site answered 2xx and the whole file is there. Copies are kept per
    // site and per remote address (or per attachmentId when given, which stays the same
    // when the site moves the file), under the file's own name made safe, so two
    // attachments of the same name never share a copy. progress gets the fraction done;
    // failure the localised reason, with nothing left behind. Callbacks run only while
    // context lives.
    void downloadFileIfNeeded(QObject *context, const QUrl &remote, const Progress &progress, const Failure &failure,
                              const Completion &completion, const QString &attachmentId = {}) const;

    // Whether remote is on the signed-in site (its scheme, host and port), so that the
    // session may go with a request for it.
    bool isSiteFile(const QUrl &remote) const;

    // Where the copies of every site are kept, and the copy remote has (or would have).
    static QString downloadsFolder();
    QString localPath(const QUrl &remote, const QString &attachmentId = {}) const;
    // Removes every site's copies: they are the signed-in user's and go at sign-out.
    static bool clearDownloads();

    // remote's last path segment as a name that stays inside the folder it is put in.
    static QString safeFileName(const QUrl &remote);

    // "1022 bytes", "1.5 KB", "2.0 MB", "1.2 GB"; empty when the path names no readable
    // regular file.
    static QString fileSizeText(const QString &path);

private:
    std::shared_ptr<UserInfo> entityInfo_;
};
