/*
 * Builds a screen around one PDF on disk: the constructor only keeps the path and sets the title,
 * and the file is opened when the view is loaded, which ends in either a scrolling page view or a
 * centred notice.
 */
#include "details/PdfPreviewScreen.h"

#include "platform/ui/NamedColors.h"

#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

PdfPreviewScreen::PdfPreviewScreen(const QString &filePath, QObject *parent)
    : platform::ViewController(parent), filePath_(filePath)
{
    setTitle(QFileInfo(filePath).fileName());
}

QWidget *PdfPreviewScreen::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("pdfPreview"));
    root->setAutoFillBackground(true);
    QPalette ground = root->palette();
    ground.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("SurfaceColor")));
    root->setPalette(ground);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);

    document_ = new QPdfDocument(root);
    const QPdfDocument::Error error = document_->load(filePath_);
    // The notice carries just the file's name. On this path pdfView_ stays null while document_ is
    // set, so callers of pdfView() must check it.
    if (error != QPdfDocument::Error::None) {
        auto *notice = new QLabel(QFileInfo(filePath_).fileName(), root);
        notice->setObjectName(QStringLiteral("pdfPreviewUnreadable"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        layout->addWidget(notice, 1);
        return root;
    }
    pdfView_ = new QPdfView(root);
    pdfView_->setObjectName(QStringLiteral("pdfPreviewPages"));
    pdfView_->setDocument(document_);
    // QPdfView shows a single page by default; this mode lets the reader scroll through the whole
    // document.
    pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    layout->addWidget(pdfView_, 1);
    return root;
}
