#pragma once

#include "platform/ui/PdfModule.h"

#include <QObject>

namespace platform {

// The entry object of the PDF module, found by the app's PdfDocumentView.
class PdfPlugin final : public QObject, public PdfModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronPdfModule_iid)
    Q_INTERFACES(platform::PdfModule)
public:
    QWidget *createDocumentView(const QString &path, QWidget *parent, int *pageCount) override;
};

} // namespace platform
