#pragma once

#include "platform/core/HttpTypes.h"
#include "site/RestApi.h"
#include "site/SentRequest.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class AttachmentField;

// The two calls that carry an attachment field's files to the site: each item goes up on
// its own as a temporary file of a service desk, and the ids the site gave are then
// attached to a request, public, with an optional comment. It works on the field's items,
// never on their cells (a cell exists only while its row shows): the progress, then the
// temporary id or the failure, are written into item [index] and the cell follows.
class UploadAttachmentsApi : public RestApi {
public:
    // The photo goes as a JPEG of this quality.
    static constexpr int photoQuality = 75;
    // An upload during which nothing moves, out or back, for this long fails as having had
    // no answer (the setting "uploadStallSeconds" says otherwise). There is no limit on the
    // whole transfer.
    static constexpr qint64 defaultStallSeconds = 30;

    // Sends item [index] of field to serviceDeskId's temporary files; its outcome is written
    // on that item wherever it stands by then. The kind comes from
    // the item's objectType; a kind that is none of the known ones is refused with
    // "There is an error", nothing sent and the item untouched. The promise always settles:
    // fulfilled with the site's answer once the item holds its tempId, rejected once it
    // holds its errorMessage. sent names the request in flight, so that its owner can cancel
    // exactly this upload (the item then fails).
    RestPromise uploadTemporaryFile(AttachmentField *field, int index, const QString &serviceDeskId,
                                    const SentRequest &sent = {}) const;

    // Attaches ids (none: the key is left out) to the request issueKey, public, with the
    // comment as "additionalComment" (none: left out; an empty text is sent as it is).
    RestPromise attachTemporaryFiles(QObject *context, const std::optional<QStringList> &ids, const QString &issueKey,
                                     const std::optional<QString> &comment) const;

    // The name a photo taken at the clock's present time goes under:
    // "yyyy-MM-dd_a_HH-mm-ss" in the POSIX locale, "_", the app's display name with "-" for
    // every blank, ".jpg".
    static QString photoFileName();
    // The JPEG the photo goes as, a transparent ground made white; empty when it cannot be
    // encoded.
    static QByteArray photoJpeg(const QImage &image);

    // The one temporary-file request for the item named itemToken with its one part "file".
    RestPromise postTemporaryFile(AttachmentField *field, quint64 itemToken, const QString &serviceDeskId,
                                  const platform::MultipartPart &part, const SentRequest &sent) const;

private:
    static platform::MultipartPart filePart(const QString &path);
};
