#pragma once

#include <QString>

// Local files of attachments: their sizes as shown to the user.
class CommonFiles {
public:
    CommonFiles() = delete;

    // "1022 bytes", "1.5 KB", "2.0 MB", "1.2 GB"; empty when the path names no readable
    // regular file.
    static QString fileSizeText(const QString &path);
};
