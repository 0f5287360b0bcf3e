#include "ui/CustomImageView.h"

#include "platform/core/UrlBuilder.h"
#include "platform/ui/Images.h"
#include "site/CoreDataStack.h"
#include "site/RestApi.h"
#include "site/UserInfo.h"
#include "ui/ImageCache.h"

#include <QLoggingCategory>
#include <QPainter>

namespace {

Q_LOGGING_CATEGORY(lcImages, "kelvaron.ui.images")

const QString kDefaultPlaceholder = QStringLiteral("defaultProject");

// Adds one query item to an address, before any fragment, joined the way the address
// needs it: a second "?" would only lengthen the value of the last item.
QString withQueryItem(const QString &address, const QString &item)
{
    // An address that already asks for it would only say it twice.
    if (address.contains(u'?' + item) || address.contains(u'&' + item))
        return address;
    const qsizetype hash = address.indexOf(u'#');
    QString head = hash < 0 ? address : address.left(hash);
    const QString fragment = hash < 0 ? QString() : address.mid(hash);
    if (!head.contains(u'?'))
        head += u'?';
    else if (!head.endsWith(u'?') && !head.endsWith(u'&'))
        head += u'&';
    return head + item + fragment;
}

// The address as the URL to send: escapes it has are kept (a valid address is sent as it
// is, never encoded twice), characters that may not stand in a URL are escaped.
QUrl customImageViewUrlOf(const QString &address)
{
    if (address.trimmed().isEmpty())
        return {};
    const QUrl url = platform::UrlBuilder(address).build();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QString customImageViewStoredSiteAddress()
{
    const std::shared_ptr<UserInfo> info = CoreDataStack().fetchOrCreate<UserInfo>();
    return info && info->url ? *info->url : QString();
}

QRect fitted(const QSize &picture, const QRect &into)
{
    if (picture.isEmpty() || into.isEmpty())
        return {};
    const QSize size = picture.scaled(into.size(), Qt::KeepAspectRatio);
    return QRect(into.x() + (into.width() - size.width()) / 2, into.y() + (into.height() - size.height()) / 2,
                 size.width(), size.height());
}

} // namespace

CustomImageView::CustomImageView(QWidget *parent) : QWidget(parent) {}

QString CustomImageView::rewrittenAvatarAddress(const QString &urlString)
{
    // The first rule whose text occurs applies, the others are skipped.
    QString address = urlString;
    if (address.contains(QLatin1StringView("size=xlarge")))
        return address.replace(QLatin1StringView("size=xlarge"), QLatin1StringView("size=xxxlarge"));
    if (address.contains(QLatin1StringView("size=small")))
        return address.replace(QLatin1StringView("size=small"), QLatin1StringView("size=xxxlarge"));
    if (address.contains(QLatin1StringView("avatarId=")) || address.contains(QLatin1StringView("SD_REQTYPE/id/")))
        return withQueryItem(address, QStringLiteral("format=png"));
    return address;
}

QString CustomImageView::requestTypeIconAddress(const QString &siteAddress, const QString &avatarId)
{
    if (siteAddress.trimmed().isEmpty())
        return {};
    return QString::fromLatin1(platform::UrlBuilder(siteAddress)
                                   .encodedPath(QStringLiteral("/servicedesk/customershim/secure/viewavatar"))
                                   .query({{QStringLiteral("avatarType"), QStringLiteral("SD_REQTYPE")},
                                           {QStringLiteral("size"), QStringLiteral("xxxlarge")},
                                           {QStringLiteral("format"), QStringLiteral("png")},
                                           {QStringLiteral("avatarId"), avatarId}})
                                   .toEncoded());
}

void CustomImageView::loadImage(const QString &urlString, const std::optional<QString> &placeholderImageName)
{
    const QString placeholder = placeholderImageName.value_or(kDefaultPlaceholder);
    const QString address = rewrittenAvatarAddress(urlString);
    imageUrlString_ = address;
    imageUrlStringSpecialCase_.reset();

    const QUrl url = customImageViewUrlOf(address);
    if (url.isEmpty()) {
        showPlaceholder(placeholder);
        return;
    }
    const QImage cached = sharedImageCache().object(address);
    if (!cached.isNull()) {
        showPicture(cached);
        return;
    }
    fetch(url, address, Operation::Image, placeholder, {});
}

void CustomImageView::loadRequestTypeIcon(const QString &avatarId)
{
    const QString address = avatarId.trimmed().isEmpty() ? QString()
                                                         : requestTypeIconAddress(customImageViewStoredSiteAddress(), avatarId);
    imageUrlStringSpecialCase_ = address;
    imageUrlString_.reset();
    showNothing();

    const QUrl url = customImageViewUrlOf(address);
    if (url.isEmpty()) {
        showPlaceholder(kDefaultPlaceholder);
        return;
    }
    const QImage cached = sharedImageCache().object(address);
    if (!cached.isNull()) {
        showPicture(cached);
        return;
    }
    fetch(url, address, Operation::RequestTypeIcon, kDefaultPlaceholder, avatarId);
}

void CustomImageView::fetch(const QUrl &url, const QString &address, Operation operation, const QString &placeholder,
                            const QString &avatarId)
{
    RestCall call(this, "GET", url);
    // A list fills dozens of these; only failures are worth a log entry.
    call.successMessage.clear();
    RestApi::bytes(call)
        .done(this,
              [this, address, operation, placeholder, avatarId](const QByteArray &body) {
                  answered(address, operation, placeholder, avatarId, QImage::fromData(body));
              })
        .catchError(this, [this, address, operation, placeholder, avatarId](const HttpErrorHandler &error) {
            if (operation == Operation::RequestTypeIcon)
                qCWarning(lcImages).noquote()
                    << QStringLiteral("Error downloading cat picture: ") + error.httpErrorMassage.value_or(QString());
            answered(address, operation, placeholder, avatarId, QImage());
        });
}

void CustomImageView::answered(const QString &address, Operation operation, const QString &placeholder,
                               const QString &avatarId, const QImage &picture)
{
    // The picture belongs to its address whatever the view shows by now.
    if (!picture.isNull())
        sharedImageCache().setObject(picture, address);
    if (!isCurrent(address, operation))
        return;
    // An icon asked of a site the user has left since is not that row's icon any more.
    if (operation == Operation::RequestTypeIcon && requestTypeIconAddress(customImageViewStoredSiteAddress(), avatarId) != address) {
        showPlaceholder(placeholder);
        return;
    }
    if (picture.isNull())
        showPlaceholder(placeholder);
    else
        showPicture(picture);
}

bool CustomImageView::isCurrent(const QString &address, Operation operation) const
{
    const std::optional<QString> &current =
        operation == Operation::Image ? imageUrlString_ : imageUrlStringSpecialCase_;
    return current && *current == address;
}

void CustomImageView::setImage(const QImage &image)
{
    // A picture set by hand is shown for good: no answer on its way replaces it.
    imageUrlString_.reset();
    imageUrlStringSpecialCase_.reset();
    showPicture(image);
}

void CustomImageView::showPicture(const QImage &image)
{
    image_ = image;
    placeholder_.clear();
    update();
}

void CustomImageView::showPlaceholder(const QString &name)
{
    image_ = QImage();
    placeholder_ = platform::Images::contains(name) ? name : QString();
    update();
}

void CustomImageView::showNothing()
{
    image_ = QImage();
    placeholder_.clear();
    update();
}

void CustomImageView::setRound(bool round)
{
    round_ = round;
    update();
}

void CustomImageView::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        if (round_)
            platform::Images::drawRound(painter, area, image_);
        else
            painter.drawImage(fitted(image_.size(), area), image_);
        return;
    }
    if (placeholder_.isEmpty())
        return;
    // The placeholder is drawn from its vector source at the size it is shown, once: a list
    // row that shows it again after a refill draws the pixmap it kept.
    if (placeholderPixmapName_ != placeholder_) {
        placeholderPixmap_ = QPixmap();
        placeholderPixmapName_ = placeholder_;
    }
    const QPixmap probe = placeholderPixmap_.isNull() ? platform::Images::findPixmap(placeholder_) : placeholderPixmap_;
    const QRect target = fitted(probe.deviceIndependentSize().toSize(), area);
    if (target.isEmpty())
        return;
    if (placeholderPixmap_.isNull() || placeholderPixmap_.deviceIndependentSize().toSize() != target.size())
        placeholderPixmap_ = platform::Images::findPixmap(placeholder_, target.size());
    if (round_)
        platform::Images::drawRound(painter, target, placeholderPixmap_.toImage());
    else
        painter.drawPixmap(target.topLeft(), placeholderPixmap_);
}
