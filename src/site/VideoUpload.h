#pragma once

#include <QString>

#include <functional>
#include <optional>

// What a video attachment's export hands its outcome to: the temporary-file upload of the
// attachment's cell, with the client, the upload's texts and the resolver of the caller's
// upload promise bound in. Called once, on the cell's thread, while the cell lives.
struct VideoUpload {
    // The exported file, or nothing when there is none (the export failed, or the video
    // has no file); the upload settles the caller's promise either way.
    std::function<void(const std::optional<QString> &filePath)> uploadTemporaryVideo;
    // Called instead when the cell went away before the export ended, so the caller's
    // promise can still be settled; it must not touch the cell.
    std::function<void()> cellGone;
};
