#include "platform/ui/PdfDocumentView.h"

#include "platform/core/ModuleLoader.h"
#include "platform/ui/PdfModule.h"

#include <QVBoxLayout>

namespace platform {

ModuleLoader &PdfDocumentView::loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-pdf"), QStringLiteral("KELVARON_PDF_MODULE"),
                               QStringLiteral(KelvaronPdfModule_iid), QStringLiteral("PDF"));
    return loader;
}

PdfDocumentView::PdfDocumentView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

PdfDocumentView::Outcome PdfDocumentView::open(const QString &path)
{
    auto *module = loader().module<PdfModule>();
    if (!module)
        return Outcome::ModuleMissing;
    pages_ = module->createDocumentView(path, this, &pageCount_);
    if (!pages_)
        return Outcome::Unreadable;
    layout()->addWidget(pages_);
    return Outcome::Shown;
}

} // namespace platform
