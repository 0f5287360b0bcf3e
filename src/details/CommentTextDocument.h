#pragma once

#include "platform/ui/SiteHtmlDocument.h"

#include <QImage>
#include <QSet>
#include <QSize>
#include <QUrl>

// The styled text of one comment. As every document of site HTML it reads nothing of this
// machine, and it fetches nothing by itself the way a browser would: a picture of the text is
// asked of the site through the one call base (so it carries the cookies the jar holds for the
// picture's own host, and no other), kept in the app's image cache, and shown once it arrives,
// fitted into the comment's picture box. Until then, and when it cannot be had, the picture
// takes no room. Relative addresses resolve against the document's base address.
//
// Whoever wrote the comment chose its pictures' addresses: a picture of another origin than
// the site's (or of the site's host over another scheme) would tell that host who reads the
// comment and when, so it is never fetched. linkForeignPictures() shows it as a link instead,
// which the reader may open.
class CommentTextDocument : public platform::SiteHtmlDocument {
    Q_OBJECT
public:
    // The box every picture of the comment's HTML is fitted into, its proportions kept.
    static constexpr QSize pictureBox{160, 60};

    explicit CommentTextDocument(QObject *parent = nullptr);

    // The picture fitted into the box (never enlarged).
    static QSize fittedSize(const QSize &picture, const QSize &box = pictureBox);

    // Pictures asked of the site and not answered yet.
    int picturesPending() const { return int(pending_.size()); }

    // The origins (scheme, host and port) pictures may come from besides the base address's.
    void setPictureOrigins(const QList<QUrl> &origins) { pictureOrigins_ = origins; }
    // Whether a picture at address (resolved) is fetched.
    bool isPictureAllowed(const QUrl &address) const;
    // Each picture of another origin becomes a link to its address, named by its file name.
    // Returns how many there were.
    int linkForeignPictures();

signals:
    // A picture arrived (or failed) and the text was laid out again.
    void pictureSettled(const QUrl &address, bool shown);

protected:
    QImage picture(const QUrl &name) override;

private:
    void fetch(const QUrl &address);
    void settle(const QUrl &address, const QImage &picture);

    QSet<QUrl> pending_;
    QSet<QUrl> failed_;
    QList<QUrl> pictureOrigins_;
};
