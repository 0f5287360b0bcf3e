#pragma once

#include <QImage>
#include <QTextDocument>
#include <QUrl>

namespace platform {

// The document every text the site wrote is read into (a request's field, a description, an
// option's label, a comment). A plain QTextDocument reads whatever local file such HTML names
// while it is parsed and laid out: a style sheet's <link>, a picture's file: or relative
// address, a background picture; a customer who names /dev/zero or a FIFO in a shared request
// would exhaust every participant's memory or hang their window. This one reads nothing of
// this machine and fetches nothing: each resource the HTML names is asked of picture(), which
// gives nothing unless a subclass fetches the site's own pictures through the site's fetcher.
class SiteHtmlDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit SiteHtmlDocument(QObject *parent = nullptr);

    // What a picture shows while it is on its way or when there is none: nothing, and not a
    // null picture, for which Qt's picture handler would read the name as a file of its own.
    static QImage nothing()
    {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }

    // A run's format as styled text carries it to a label: without the background picture the
    // HTML may have named, which this document gives as nothing and a label would draw as a
    // black background (or write out as a picture address of its own to read).
    static QTextCharFormat runFormat(QTextCharFormat format)
    {
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() == Qt::TexturePattern)
            format.clearBackground();
        return format;
    }

protected:
    // The picture to show for name (as the HTML wrote it, or resolved against the base
    // address); never a null picture.
    virtual QImage picture(const QUrl &name);

private:
    QVariant loadResource(int type, const QUrl &name) final;
};

} // namespace platform
