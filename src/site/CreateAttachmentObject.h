#pragma once

#include "site/HttpErrorHandler.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// One attachment being added to a form or comment and uploaded. Filled by the attachment field
// as the item is picked and uploaded; every field starts absent.
struct CreateAttachmentObject {
    // The picked item: image, file address or recording.
    std::optional<QVariant> objectAny;
    // Its kind.
    std::optional<QString> objectType;
    // The media of videos and recordings.
    std::optional<QUrl> objectURL;
    // The failure of its upload.
    std::optional<HttpErrorHandler> errorMessage;
    // The temporary attachment id the site returned.
    std::optional<QString> tempId;
    // The size shown to the user.
    std::optional<QString> fileSize;
    std::optional<bool> isRemote;
    std::optional<QString> fileName;
    std::optional<QString> imageThumbnails;
    // While the item's upload is in flight: the fraction sent so far, 0 to 1.
    std::optional<double> uploadProgress;
    // A placeholder's own pick, while the picked photo or video is still being read; only
    // that pick replaces or removes it, and an item holding one is not ready to send.
    std::optional<quint64> pickToken;
    // The item's own mark, unique in the process and given when it joins a field's list:
    // whatever acts on the item later (an editor, an upload) finds it by this, wherever
    // other items have moved it meanwhile.
    std::optional<quint64> itemToken;
};
