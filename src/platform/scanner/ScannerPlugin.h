#pragma once

#include "platform/ui/ScannerModule.h"

#include <QObject>

namespace platform {

// The entry object of the scanner module, found by the app's QrCodeReader.
class ScannerPlugin final : public QObject, public ScannerModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronScannerModule_iid)
    Q_INTERFACES(platform::ScannerModule)
public:
    std::optional<QString> readQrCode(const QImage &image) override;
    QImage encodeQrCode(const QString &text, int size) override;
    bool hasCamera() override;
    CameraFeed *startCamera(CameraFeed::Listener listener) override;
};

} // namespace platform
