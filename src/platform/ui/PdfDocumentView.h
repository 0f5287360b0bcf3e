#pragma once

#include <QWidget>

namespace platform {

class ModuleLoader;

// A PDF file shown page after page at the view's width. The pages are drawn by the PDF
// module, loaded with the first document: a start that shows none never maps Qt PDF.
class PdfDocumentView : public QWidget {
    Q_OBJECT
public:
    enum class Outcome { Shown, Unreadable, ModuleMissing };

    explicit PdfDocumentView(QWidget *parent = nullptr);

    // Shows the file; what became of it. Called once.
    Outcome open(const QString &path);
    // The module's view of the pages; null unless a document is shown.
    QWidget *pagesView() const { return pages_; }
    int pageCount() const { return pageCount_; }

    // The module's loader: tests and packagers point it elsewhere.
    static ModuleLoader &loader();

private:
    QWidget *pages_ = nullptr;
    int pageCount_ = 0;
};

} // namespace platform
