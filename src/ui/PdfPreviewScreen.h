#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

namespace platform {
class PdfDocumentView;
}

// A downloaded PDF shown inside the app, page after page at the screen's width, titled with
// the file's name. A file that is no readable PDF shows the file's name instead, and without
// the app's PDF module the screen says PDFs cannot be shown.
class PdfPreviewScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit PdfPreviewScreen(const QString &filePath, QObject *parent = nullptr);

    QString filePath() const { return filePath_; }
    // The pages; null unless the document is shown.
    QWidget *pdfView() const;
    int pageCount() const;

protected:
    QWidget *loadView() override;

private:
    QString filePath_;
    platform::PdfDocumentView *document_ = nullptr;
};
