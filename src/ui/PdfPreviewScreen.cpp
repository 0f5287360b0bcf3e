#include "ui/PdfPreviewScreen.h"

#include "site/Bundle.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/PdfDocumentView.h"

#include <QFileInfo>

PdfPreviewScreen::PdfPreviewScreen(const QString &filePath, QObject *parent)
    : FilePreviewScreen(filePath, QStringLiteral("pdfPreview"), parent)
{
}

QWidget *PdfPreviewScreen::pdfView() const { return document_ ? document_->pagesView() : nullptr; }

int PdfPreviewScreen::pageCount() const { return document_ ? document_->pageCount() : 0; }

FilePreviewScreen::Content PdfPreviewScreen::makeContent(QWidget *root)
{
    document_ = new platform::PdfDocumentView(root);
    const platform::PdfDocumentView::Outcome outcome = document_->open(filePath());
    if (outcome != platform::PdfDocumentView::Outcome::Shown) {
        document_->hide();
        return {nullptr,
                outcome == platform::PdfDocumentView::Outcome::ModuleMissing
                    ? Bundle::localized(QStringLiteral("pdfPreviewUnavailable"))
                    : QFileInfo(filePath()).fileName(),
                QStringLiteral("pdfPreviewUnreadable")};
    }
    document_->pagesView()->setObjectName(QStringLiteral("pdfPreviewPages"));
    // The pages scroll from the keyboard; a screen reader meets them as the document.
    platform::Accessibility::setRole(document_->pagesView(), QAccessible::Document);
    return {document_, {}, {}};
}
