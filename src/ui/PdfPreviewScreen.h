#pragma once

#include "ui/FilePreviewScreen.h"

namespace platform {
class PdfDocumentView;
}

// A downloaded PDF shown inside the app, page after page at the screen's width, titled with
// the file's name. A file that is no readable PDF shows the file's name instead, and without
// the app's PDF module the screen says PDFs cannot be shown.
class PdfPreviewScreen : public FilePreviewScreen {
    Q_OBJECT
public:
    explicit PdfPreviewScreen(const QString &filePath, QObject *parent = nullptr);

    // The pages; null unless the document is shown.
    QWidget *pdfView() const;
    int pageCount() const;

protected:
    Content makeContent(QWidget *root) override;

private:
    platform::PdfDocumentView *document_ = nullptr;
};
