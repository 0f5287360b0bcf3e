#include "platform/ui/SiteHtmlDocument.h"

namespace platform {

SiteHtmlDocument::SiteHtmlDocument(QObject *parent) : QTextDocument(parent) {}

QImage SiteHtmlDocument::picture(const QUrl &) { return nothing(); }

QVariant SiteHtmlDocument::loadResource(int type, const QUrl &name)
{
    // Style sheets and every other kind: none. Never QTextDocument's own loader, which reads
    // local files and the app's resources by whatever name the HTML gives.
    if (type != QTextDocument::ImageResource)
        return QVariant();
    const QImage shown = picture(name);
    return shown.isNull() ? nothing() : shown;
}

} // namespace platform
