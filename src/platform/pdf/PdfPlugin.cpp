#include "platform/pdf/PdfPlugin.h"

#include <QPdfDocument>
#include <QPdfView>

namespace platform {

QWidget *PdfPlugin::createDocumentView(const QString &path, QWidget *parent, int *pageCount)
{
    auto *document = new QPdfDocument;
    if (document->load(path) != QPdfDocument::Error::None) {
        delete document;
        return nullptr;
    }
    auto *view = new QPdfView(parent);
    // The document goes with the view that shows it.
    document->setParent(view);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    if (pageCount)
        *pageCount = document->pageCount();
    return view;
}

} // namespace platform
