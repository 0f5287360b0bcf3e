#include "platform/pdf/PdfPlugin.h"

#include <QPdfDocument>
#include <QPdfView>

namespace platform {

QWidget *PdfPlugin::createDocumentView(const QString &path, QWidget *parent, int *pageCount)
{
    // A sibling made before the view, as the view needs it while it goes: children are
    // deleted in the order they were made.
    auto *document = new QPdfDocument(parent);
    if (document->load(path) != QPdfDocument::Error::None) {
        delete document;
        return nullptr;
    }
    auto *view = new QPdfView(parent);
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    if (pageCount)
        *pageCount = document->pageCount();
    return view;
}

} // namespace platform
