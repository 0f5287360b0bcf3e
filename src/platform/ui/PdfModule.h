#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;

namespace platform {

// The entry of the PDF module, which reads and shows PDF files with Qt PDF. Only this
// header is shared by the app and the module, so it holds no Qt PDF type.
class PdfModule {
public:
    virtual ~PdfModule() = default;

    // A child of parent showing the document at path page after page, each at the view's
    // width, with pageCount set; null (and nothing made) when the file is no readable PDF.
    // The document is another child of parent, made before the view.
    virtual QWidget *createDocumentView(const QString &path, QWidget *parent, int *pageCount) = 0;
};

} // namespace platform

#define KelvaronPdfModule_iid "org.kelvaron.platform.PdfModule/1"
Q_DECLARE_INTERFACE(platform::PdfModule, KelvaronPdfModule_iid)
