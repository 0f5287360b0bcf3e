#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace platform {

class ModuleLoader;
class ScannerModule;

// Finds a QR code in a picture and gives its text (UTF-8 content as text); nothing when the
// picture holds no readable QR code. The codes are read by the scanner module, loaded with
// the first use: without it nothing is read (isAvailable() tells).
class QrCodeReader {
public:
    QrCodeReader() = delete;

    static std::optional<QString> read(const QImage &image);
    static std::optional<QString> readFile(const QString &path);
    // A picture of text as a QR code, module by module scaled to about size pixels, with a
    // quiet zone: what a desk prints for its customers (and what tests read back). A null
    // picture without the scanner module.
    static QImage encode(const QString &text, int size = 300);

    // Whether the scanner module could be loaded (loading it on the first call).
    static bool isAvailable();
    // The scanner module, camera included; null when it cannot be loaded.
    static ScannerModule *module();
    // Its loader: tests and packagers point it elsewhere.
    static ModuleLoader &loader();
};

} // namespace platform
