#include "ui/PdfPreviewScreen.h"

#include "site/Bundle.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/PdfDocumentView.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

PdfPreviewScreen::PdfPreviewScreen(const QString &filePath, QObject *parent)
    : platform::ViewController(parent), filePath_(filePath)
{
    setTitle(QFileInfo(filePath).fileName());
}

QWidget *PdfPreviewScreen::pdfView() const { return document_ ? document_->pagesView() : nullptr; }

int PdfPreviewScreen::pageCount() const { return document_ ? document_->pageCount() : 0; }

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

    document_ = new platform::PdfDocumentView(root);
    const platform::PdfDocumentView::Outcome outcome = document_->open(filePath_);
    if (outcome != platform::PdfDocumentView::Outcome::Shown) {
        auto *notice = new QLabel(outcome == platform::PdfDocumentView::Outcome::ModuleMissing
                                      ? Bundle::localized(QStringLiteral("pdfPreviewUnavailable"))
                                      : QFileInfo(filePath_).fileName(),
                                  root);
        notice->setObjectName(QStringLiteral("pdfPreviewUnreadable"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        layout->addWidget(notice, 1);
        document_->hide();
        return root;
    }
    document_->pagesView()->setObjectName(QStringLiteral("pdfPreviewPages"));
    // The pages scroll from the keyboard; a screen reader meets them as the document.
    platform::Accessibility::setRole(document_->pagesView(), QAccessible::Document);
    layout->addWidget(document_, 1);
    return root;
}
