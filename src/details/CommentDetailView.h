#pragma once

#include "platform/core/Json.h"
#include "site/UserInfo.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CommentTextDocument;
class CommentTextView;

namespace platform {
class ActivityIndicator;
class HtmlDocument;
class NavigationController;
class ViewController;
} // namespace platform

// The body of one comment of a request's activity stream, as styled text.
//
// The comment's HTML is rewritten so that the request's attachments can be reached from
// here (relative links and pictures point at the signed-in site; on cloud sites attachment
// pictures come from the media service with the request's read token), shown at once, and
// then followed, in the order of the comment's links, by a 100 × 100 thumbnail of every
// linked picture and a mark for every linked PDF, video or sound. The view is as high as
// its text at its width.
//
// A tap on a link of the signed-in site downloads the file once (CommonFiles) and previews
// it: pictures in the image viewer, PDFs in the app, anything else with the desktop's
// application (or its folder when none takes it); a site link without a file extension
// opens in the in-app browser, with the session's cookies in place before the page loads.
// Links of other hosts open in the desktop's browser, "mailto:" links in its mail program;
// nothing else is followed.
//
// A request screen builds one per comment:
//     auto *body = new CommentDetailView(html, {mediaFiles, clientId, endpointUrl, token}, screen);
//     entryBlock->stackView->addArrangedSubview(body);
class CommentDetailView : public QWidget {
    Q_OBJECT
public:
    // The request's files at the cloud media service (none on server sites).
    struct Media {
        std::optional<QList<platform::Json>> mediaFiles;
        std::optional<QString> clientId;
        std::optional<QString> endpointUrl;
        std::optional<QString> token;
    };
    // What a tapped file was shown in.
    enum class Preview { Nothing, Picture, Pdf, Desktop, Folder };
    Q_ENUM(Preview)

    // The style put in front of every comment's HTML.
    static const QString commentStyleBlock;
    // The side of a link's picture thumbnail, and of a PDF, video or sound mark.
    static constexpr int thumbnailSide = 100;
    static constexpr int markSide = 24;

    // html: the comment's body as the site renders it (none: an empty view). viewController
    // presents previews and web pages. site: the site the comment belongs to, the stored
    // site when none is given.
    CommentDetailView(const std::optional<QString> &html, const Media &media, platform::ViewController *viewController,
                      QWidget *parent = nullptr, std::shared_ptr<UserInfo> site = nullptr);
    ~CommentDetailView() override;

    CommentTextView *commentTextView = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    QPointer<platform::ViewController> viewController;
    // The in-app browser last opened for a link.
    QPointer<platform::NavigationController> navigationController;
    // The comment's body markup after rewriting.
    QString commentLabel;
    std::shared_ptr<UserInfo> entityInfo;

    // Rewrites the parsed comment for this view's site into commentLabel.
    void rewriteCommentHtml(platform::HtmlDocument &document);
    // Shows html behind the style block, then starts the link pass over anchors (the
    // comment's own link addresses as written, in document order; relative ones resolve
    // against the site).
    void renderCommentHtml(const QString &html, const QStringList &anchors);
    // Appends the thumbnails and marks of links, in their order, each once everything
    // before it is settled; pictures are fetched together.
    void addLinkPreviews(const QStringList &links);
    // Makes html (styled markup; none for an empty text) the text shown, and stops the
    // indicator.
    void showCommentText(const std::optional<QString> &html);
    // What a tap on a link does.
    void openLink(const QUrl &url);
    // Shows a downloaded file.
    void previewDocument(const std::optional<QUrl> &file);

    CommentTextDocument *textDocument() const { return document_; }
    // The text as a reader sees it; the thumbnails and marks are object characters.
    QString plainText() const;
    // The links of the appended thumbnails and marks, in the order shown, with their kind
    // ("picture", "pdf", "video", "sound").
    QList<QPair<QString, QUrl>> linkPreviews() const;
    bool linkPreviewsFinished() const { return nextPreview_ >= previews_.size(); }
    // Where a link is drawn in the view (the centre of its first character); null when
    // the text has no such link.
    QPoint linkPosition(const QString &href) const;

    // Hands an address to the desktop (browser, mail program, a file's application).
    // Replaceable so tests can record instead; an empty opener restores the desktop's.
    using DesktopOpener = std::function<bool(const QUrl &url)>;
    static void setDesktopOpener(DesktopOpener opener);

signals:
    // The text is shown (the link pass may still add to it).
    void commentShown();
    // The last thumbnail or mark of the link pass was added (or the pass found none).
    void linkPreviewsAdded();
    void previewShown(CommentDetailView::Preview kind, const QUrl &file);
    void downloadFailed(const QString &message);
    void webPageOpened(const QUrl &url);

private:
    struct LinkPreview {
        QUrl link;
        QString kind;
        QImage picture;
        bool pending = false;
        bool failed = false;
    };

    QString siteAddress() const;
    QUrl resolved(const QString &link) const;
    bool isSiteAddress(const QUrl &url) const;
    void appendSettledPreviews();
    void openInAppBrowser(const QUrl &url);
    platform::ViewController *presenter() const;

    Media media_;
    CommentTextDocument *document_ = nullptr;
    QList<LinkPreview> previews_;
    qsizetype nextPreview_ = 0;
};
