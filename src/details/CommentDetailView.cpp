#include "details/CommentDetailView.h"

#include "details/CommentHtml.h"
#include "details/CommentTextDocument.h"
#include "details/CommentTextView.h"
#include "ui/DocumentPreview.h"
#include "platform/core/HtmlDocument.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonFiles.h"
#include "site/CoreDataStack.h"
#include "site/RestApi.h"
#include "site/RestCall.h"
#include "ui/WebviewController.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcComments, "kelvaron.details.comments")

using platform::HtmlDocument;

const QString CommentDetailView::commentStyleBlock = QStringLiteral(
    "    <style>\n      p {\n        font-size: 14px;\n        font-family: Montserrat-Medium;\n        color: #42526E;\n"
    "        }\n    img {\n        max-width: 160px;\n        max-height: 60px;\n        object-fit: fill;\n"
    "        border: 10px solid red;\n        }\n        a {\n        font-size: 14px !important;\n        }\n"
    "    </style>\n    ");

namespace {

bool openOnDesktop(const QUrl &url) { return platform::DesktopHandoff::openOnDesktop(url); }

// The style block as the text document reads it: the face by the family the app registered
// and the comment colour by its name (the block names a PostScript face and a fixed colour).
QString documentStyleBlock()
{
    // Made once per colour: an activity stream shows dozens of comments at a time.
    static QString made;
    static QRgb madeFor = 0;
    const QRgb colour = platform::NamedColors::color(QStringLiteral("CommentTextColor")).rgba();
    if (!made.isEmpty() && madeFor == colour)
        return made;
    QString style = CommentDetailView::commentStyleBlock;
    const QFont face = platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14);
    style.replace(QStringLiteral("font-family: Montserrat-Medium;"),
                  QStringLiteral("font-family: '%1'; font-weight: %2;").arg(face.family()).arg(int(face.weight())));
    style.replace(QStringLiteral("color: #42526E;"),
                  QStringLiteral("color: %1;")
                      .arg(QColor::fromRgba(colour).name(QColor::HexRgb)));
    made = style;
    madeFor = colour;
    return made;
}

QString kindOfLink(const QUrl &url)
{
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == u"jpg" || extension == u"jpeg" || extension == u"png" || extension == u"gif")
        return QStringLiteral("picture");
    if (extension == u"pdf")
        return QStringLiteral("pdf");
    if (extension == u"mp4" || extension == u"mov")
        return QStringLiteral("video");
    if (extension == u"mp3" || extension == u"wav" || extension == u"m4a")
        return QStringLiteral("sound");
    return {};
}

QString markImageName(const QString &kind)
{
    if (kind == u"pdf")
        return QStringLiteral("pdfMark");
    if (kind == u"video")
        return QStringLiteral("videoMark");
    return QStringLiteral("speakerMark");
}

const QString kPreviewScheme = QStringLiteral("kelvaron-preview");

// Pictures of the comment's HTML that state their own size keep within the picture box.
void fitSizedPictures(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const qreal width = picture.width();
            const qreal height = picture.height();
            if (width <= 0 && height <= 0)
                continue;
            const QSize stated(qMax(1, qRound(width > 0 ? width : height)), qMax(1, qRound(height > 0 ? height : width)));
            const QSize fitted = CommentTextDocument::fittedSize(stated);
            if (fitted == stated)
                continue;
            picture.setWidth(fitted.width());
            picture.setHeight(fitted.height());
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

} // namespace

CommentDetailView::CommentDetailView(const std::optional<QString> &html, const Media &media,
                                     platform::ViewController *viewController, QWidget *parent,
                                     std::shared_ptr<UserInfo> site)
    : QWidget(parent), viewController(viewController), media_(media)
{
    setObjectName(QStringLiteral("commentDetailView"));
    entityInfo = site ? std::move(site) : CoreDataStack().fetchOrCreate<UserInfo>();

    document_ = new CommentTextDocument(this);
    document_->setDefaultFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    document_->setBaseUrl(QUrl(siteAddress()));
    // On a cloud site the rewriting asks the media service the site names for attachment pictures.
    if (media_.endpointUrl && media_.token && media_.clientId
        && CommentHtml::takesReadToken(siteAddress(), *media_.endpointUrl))
        document_->setPictureOrigins({QUrl(*media_.endpointUrl)});
    commentTextView = new CommentTextView(document_, this);
    commentTextView->setObjectName(QStringLiteral("commentTextView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commentTextView);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(commentTextView, &CommentTextView::linkActivated, this, [this](const QString &link) { openLink(resolved(link)); });

    activityIndicatorView = new platform::ActivityIndicator(this);
    activityIndicatorView->setIndicatorSize(27);
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));

    if (!html)
        return;
    activityIndicatorView->startAnimating();
    std::optional<HtmlDocument> parsed = HtmlDocument::parseFragment(html->toUtf8());
    if (!parsed) {
        showCommentText(std::nullopt);
        return;
    }
    // The comment's own links: the links the rewriting puts around pictures are not the
    // writer's and get no thumbnail of their own.
    QStringList anchors;
    for (const HtmlDocument::Element &link : parsed->elements(QStringLiteral("a")))
        anchors << link.attribute(QStringLiteral("href")).value_or(QString());
    rewriteCommentHtml(*parsed);
    renderCommentHtml(commentLabel, anchors);
}

CommentDetailView::~CommentDetailView() = default;

QString CommentDetailView::siteAddress() const { return entityInfo && entityInfo->url ? *entityInfo->url : QString(); }

void CommentDetailView::rewriteCommentHtml(HtmlDocument &document)
{
    CommentHtml::Site site;
    site.address = siteAddress();
    site.cloud = Common::isCloudSite(site.address);
    site.mediaFiles = media_.mediaFiles;
    site.endpointUrl = media_.endpointUrl;
    site.token = media_.token;
    site.clientId = media_.clientId;
    commentLabel = CommentHtml::rewrite(document, site);
}

void CommentDetailView::renderCommentHtml(const QString &html, const QStringList &anchors)
{
    showCommentText(documentStyleBlock() + html);
    addLinkPreviews(anchors);
}

void CommentDetailView::showCommentText(const std::optional<QString> &html)
{
    previews_.clear();
    nextPreview_ = 0;
    if (html) {
        document_->setHtml(*html);
        document_->linkForeignPictures();
        fitSizedPictures(document_);
    } else {
        document_->clear();
    }
    commentTextView->setAccessibleName(document_->toPlainText());
    activityIndicatorView->stopAnimating();
    commentTextView->updateGeometry();
    updateGeometry();
    emit commentShown();
}

QUrl CommentDetailView::resolved(const QString &link) const
{
    const QUrl url(link.trimmed());
    return url.isRelative() ? document_->baseUrl().resolved(url) : url;
}

void CommentDetailView::addLinkPreviews(const QStringList &links)
{
    for (const QString &link : links) {
        const QUrl url = resolved(link);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            continue;
        const QString kind = kindOfLink(url);
        if (kind.isEmpty())
            continue;
        // A picture of another origin stays the link it is: fetching its thumbnail would tell
        // that host who reads the comment.
        if (kind == u"picture" && !document_->isPictureAllowed(url))
            continue;
        LinkPreview preview;
        preview.link = url;
        preview.kind = kind;
        preview.pending = kind == u"picture";
        previews_.append(preview);
    }
    // Pictures are asked for together; each is appended once those before it are settled.
    for (qsizetype i = 0; i < previews_.size(); ++i) {
        if (!previews_[i].pending)
            continue;
        RestCall call(this, "GET", previews_[i].link);
        call.successMessage.clear();
        const QUrl link = previews_[i].link;
        const auto settle = [this, i, link](const QImage &picture) {
            if (i >= previews_.size() || previews_[i].link != link || !previews_[i].pending)
                return;
            previews_[i].pending = false;
            previews_[i].failed = picture.isNull();
            previews_[i].picture = picture;
            appendSettledPreviews();
        };
        RestApi::bytes(call)
            .done(this, [settle](const QByteArray &body) { settle(QImage::fromData(body)); })
            .catchError(this, [settle](const HttpErrorHandler &) { settle(QImage()); });
    }
    appendSettledPreviews();
}

void CommentDetailView::appendSettledPreviews()
{
    const bool wasFinished = linkPreviewsFinished();
    while (nextPreview_ < previews_.size() && !previews_[nextPreview_].pending) {
        const qsizetype index = nextPreview_++;
        const LinkPreview &preview = previews_[index];
        if (preview.failed)
            continue;
        const QUrl name(QStringLiteral("%1:%2").arg(kPreviewScheme).arg(index));
        QTextImageFormat format;
        format.setName(name.toString());
        format.setAnchor(true);
        format.setAnchorHref(preview.link.toString(QUrl::FullyEncoded));
        format.setToolTip(preview.link.fileName());
        QTextCursor cursor(document_);
        cursor.movePosition(QTextCursor::End);
        cursor.setCharFormat(QTextCharFormat());
        if (preview.kind == u"picture") {
            // Drawn at twice its size, so it stays sharp on dense screens; stretched to fill.
            QImage thumbnail(thumbnailSide * 2, thumbnailSide * 2, QImage::Format_ARGB32_Premultiplied);
            thumbnail.fill(Qt::transparent);
            QPainter painter(&thumbnail);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(thumbnail.rect(), preview.picture);
            painter.end();
            document_->addResource(QTextDocument::ImageResource, name, thumbnail);
            format.setWidth(thumbnailSide);
            format.setHeight(thumbnailSide);
            // On a line of its own, without an empty line between two thumbnails.
            if (!cursor.block().text().isEmpty())
                cursor.insertBlock();
            cursor.insertImage(format);
            cursor.insertBlock();
        } else {
            const QPixmap mark = platform::Images::pixmap(markImageName(preview.kind), QSize(markSide, markSide));
            document_->addResource(QTextDocument::ImageResource, name, mark.toImage());
            format.setWidth(markSide);
            format.setHeight(markSide);
            // Marks side by side keep a little room between them.
            if (!cursor.block().text().isEmpty())
                cursor.insertText(QStringLiteral(" "));
            cursor.insertImage(format);
        }
    }
    if (linkPreviewsFinished() && !wasFinished)
        emit linkPreviewsAdded();
    else if (linkPreviewsFinished() && previews_.isEmpty())
        emit linkPreviewsAdded();
}

QString CommentDetailView::plainText() const { return document_->toPlainText(); }

QList<QPair<QString, QUrl>> CommentDetailView::linkPreviews() const
{
    QList<QPair<QString, QUrl>> shown;
    for (qsizetype i = 0; i < nextPreview_ && i < previews_.size(); ++i)
        if (!previews_[i].failed)
            shown.append({previews_[i].kind, previews_[i].link});
    return shown;
}

QPoint CommentDetailView::linkPosition(const QString &href) const
{
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            const QTextLayout *lines = block.layout();
            const QPointF origin = layout->blockBoundingRect(block).topLeft();
            const int inBlock = fragment.position() - block.position();
            const QTextLine line = lines->lineForTextPosition(inBlock);
            if (!line.isValid())
                continue;
            const qreal left = line.cursorToX(inBlock);
            const qreal right = line.cursorToX(inBlock + 1);
            const QPointF centre(origin.x() + (left + right) / 2, origin.y() + line.y() + line.height() / 2);
            return commentTextView->mapTo(this, centre.toPoint());
        }
    }
    return {};
}

bool CommentDetailView::isSiteAddress(const QUrl &url) const { return CommonFiles(entityInfo).isSiteFile(url); }

void CommentDetailView::openLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Mail and telephone are the desktop's; every other link that is no web address goes
    // nowhere, which the desktop's door decides too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        if (!openOnDesktop(url))
            qCInfo(lcComments) << "a comment's link that is not a web address is not followed:" << scheme;
        return;
    }
    // Only the signed-in site gets the session: other hosts open in the desktop's browser.
    if (!isSiteAddress(url)) {
        if (!openOnDesktop(url))
            qCWarning(lcComments) << "the desktop has no browser for a comment's link";
        return;
    }
    if (QFileInfo(url.path()).suffix().isEmpty()) {
        openInAppBrowser(url);
        return;
    }
    activityIndicatorView->startAnimating();
    const QString attachmentId = CommentHtml::attachmentId(url.path()).value_or(QString());
    CommonFiles(entityInfo).downloadFileIfNeeded(
        this, url, {},
        [this](const QString &message) {
            activityIndicatorView->stopAnimating();
            emit downloadFailed(message);
        },
        [this](const QUrl &file) {
            activityIndicatorView->stopAnimating();
            previewDocument(file);
        },
        attachmentId);
}

platform::ViewController *CommentDetailView::presenter() const
{
    if (viewController)
        return viewController;
    platform::Window *window = qobject_cast<platform::Window *>(this->window());
    if (!window)
        window = platform::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

void CommentDetailView::openInAppBrowser(const QUrl &url)
{
    platform::ViewController *root = presenter();
    if (!root) {
        qCWarning(lcComments) << "no screen to show a comment's page over";
        return;
    }
    auto *browser = WebviewController::forPage(url);
    browser->setTitle(url.host());
    auto *navigation = new platform::NavigationController(browser);
    navigation->navigationBar()->setTitleTextColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    auto *back = new platform::BarButtonItem(u' ' + Bundle::localizedString(QStringLiteral("back")),
                                             [navigation = QPointer<platform::NavigationController>(navigation)] {
                                                 if (navigation)
                                                     navigation->dismiss(true);
                                             },
                                             browser);
    back->setIcon(platform::Style::tintedIcon(QStringLiteral("arrowForBackButtonColored"),
                                              QStringLiteral("HeaderTextColor"), QSize(20, 20)));
    back->setAccessibleName(Bundle::localizedString(QStringLiteral("back")));
    browser->navigationItem()->setLeftBarButtonItem(back);
    navigationController = navigation;
    root->present(navigation, platform::ViewController::ModalPresentationStyle::Automatic, true);
    emit webPageOpened(url);
}

void CommentDetailView::previewDocument(const std::optional<QUrl> &file)
{
    if (!file || file->isEmpty()) {
        qCInfo(lcComments) << "File path is nil.";
        emit previewShown(Preview::Nothing, {});
        return;
    }
    const QString path = file->toLocalFile();
    if (!QFileInfo(path).isFile()) {
        qCInfo(lcComments).noquote() << QStringLiteral("File does not exist at the given path: ") + path;
        emit previewShown(Preview::Nothing, *file);
        return;
    }
    const DocumentPreview::Kind kind = DocumentPreview::show(*file, presenter(), window());
    switch (kind) {
    case DocumentPreview::Kind::Picture:
        emit previewShown(Preview::Picture, *file);
        return;
    case DocumentPreview::Kind::Pdf:
    case DocumentPreview::Kind::Desktop:
        qCInfo(lcComments) << "Document preview presented successfully.";
        emit previewShown(kind == DocumentPreview::Kind::Pdf ? Preview::Pdf : Preview::Desktop, *file);
        return;
    case DocumentPreview::Kind::Folder:
        qCInfo(lcComments) << "Options menu presented as fallback.";
        emit previewShown(Preview::Folder, *file);
        return;
    case DocumentPreview::Kind::Nothing:
        break;
    }
    qCInfo(lcComments) << "No available window to present options menu.";
    emit previewShown(Preview::Nothing, *file);
}

void CommentDetailView::setDesktopOpener(DesktopOpener opener) { platform::DesktopHandoff::setDesktop(std::move(opener)); }
