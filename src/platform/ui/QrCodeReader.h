#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace platform {

// Finds a QR code in a picture and gives its text (UTF-8 content as text); nothing when the
// picture holds no readable QR code.
class QrCodeReader {
public:
    QrCodeReader() = delete;

    static std::optional<QString> read(const QImage &image);
    static std::optional<QString> readFile(const QString &path);
    // A picture of text as a QR code, module by module scaled to about size pixels, with a
    // quiet zone: what a desk prints for its customers (and what tests read back).
    static QImage encode(const QString &text, int size = 300);
};

} // namespace platform
