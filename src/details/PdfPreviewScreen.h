#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

class QPdfDocument;
class QPdfView;

// A downloaded PDF shown inside the app, page after page at the screen's width, titled with
// the file's name. A file that is no readable PDF shows the document's error instead.
class PdfPreviewScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit PdfPreviewScreen(const QString &filePath, QObject *parent = nullptr);

    QString filePath() const { return filePath_; }
    QPdfDocument *document() const { return document_; }
    QPdfView *pdfView() const { return pdfView_; }

protected:
    QWidget *loadView() override;

private:
    QString filePath_;
    QPdfDocument *document_ = nullptr;
    QPdfView *pdfView_ = nullptr;
};
