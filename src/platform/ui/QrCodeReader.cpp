#include "platform/ui/QrCodeReader.h"

#include "platform/core/ModuleLoader.h"
#include "platform/ui/ScannerModule.h"

#include <QImageReader>

namespace platform {

ModuleLoader &QrCodeReader::loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-scanner"), QStringLiteral("KELVARON_SCANNER_MODULE"),
                               QStringLiteral(KelvaronScannerModule_iid), QStringLiteral("QR scanner"));
    return loader;
}

ScannerModule *QrCodeReader::module() { return loader().module<ScannerModule>(); }

bool QrCodeReader::isAvailable() { return module() != nullptr; }

std::optional<QString> QrCodeReader::read(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    ScannerModule *scanner = module();
    return scanner ? scanner->readQrCode(image) : std::nullopt;
}

std::optional<QString> QrCodeReader::readFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return read(reader.read());
}

QImage QrCodeReader::encode(const QString &text, int size)
{
    ScannerModule *scanner = module();
    return scanner ? scanner->encodeQrCode(text, size) : QImage();
}

} // namespace platform
