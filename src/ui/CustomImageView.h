#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

// A picture of the site (a user avatar, a portal or request-type icon) loaded with the
// session, for list rows and detail blocks that fill the view each time they are filled.
//
// Pictures come through the one call base, so the request carries exactly the cookies the
// jar holds for the picture's own host. Every picture is kept in sharedImageCache() under
// its full address, so a row that comes back shows it at once and an icon of one site
// never stands in for another site's. A view remembers only the address it was last given:
// the answer for an address it was given before is not shown (the row now shows someone
// else), while any failure of the current one shows the placeholder picture. The picture
// is drawn whole, centred, as large as the view allows.
class CustomImageView : public QWidget {
    Q_OBJECT
public:
    explicit CustomImageView(QWidget *parent = nullptr);

    // The address of the last loadImage() call after rewriting; none after a
    // loadRequestTypeIcon() call.
    const std::optional<QString> &imageUrlString() const { return imageUrlString_; }
    void setImageUrlString(const std::optional<QString> &address) { imageUrlString_ = address; }
    // The icon address of the last loadRequestTypeIcon() call; none after a loadImage() call.
    const std::optional<QString> &imageUrlStringSpecialCase() const { return imageUrlStringSpecialCase_; }
    void setImageUrlStringSpecialCase(const std::optional<QString> &address) { imageUrlStringSpecialCase_ = address; }

    // Loads the picture at urlString (rewritten by rewrittenAvatarAddress()); shows the
    // named placeholder picture ("defaultProject" when none is named) when the address is
    // none, cannot be reached or answers with anything but a picture. Until the answer
    // comes the view shows what it showed.
    void loadImage(const QString &urlString, const std::optional<QString> &placeholderImageName = std::nullopt);
    // Loads the icon of a request type of the signed-in site; shows nothing meanwhile and
    // "defaultProject" when there is no site or no icon.
    void loadRequestTypeIcon(const QString &avatarId);

    // The site's largest PNG rendition of an avatar address; other addresses unchanged.
    static QString rewrittenAvatarAddress(const QString &urlString);
    // The address of a request type's icon on the site at siteAddress; empty without a site.
    static QString requestTypeIconAddress(const QString &siteAddress, const QString &avatarId);

    // The picture shown; null while a placeholder or nothing is shown. A picture set here
    // ends the wait for any answer.
    QImage image() const { return image_; }
    void setImage(const QImage &image);
    // The name of the placeholder picture shown; empty while a picture or nothing is shown.
    QString placeholderImageName() const { return placeholder_; }

    // Drawn round, as avatars are: the picture (or placeholder) fills the circle in the view's
    // middle and the corners show what is behind the view. Off by default.
    void setRound(bool round);
    bool isRound() const { return round_; }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Operation { Image, RequestTypeIcon };

    void fetch(const QUrl &url, const QString &address, Operation operation, const QString &placeholder,
               const QString &avatarId);
    void answered(const QString &address, Operation operation, const QString &placeholder, const QString &avatarId,
                  const QImage &picture);
    bool isCurrent(const QString &address, Operation operation) const;
    void showPicture(const QImage &image);
    void showPlaceholder(const QString &name);
    void showNothing();

    std::optional<QString> imageUrlString_;
    std::optional<QString> imageUrlStringSpecialCase_;
    QImage image_;
    QString placeholder_;
    // The placeholder as last drawn, so a repaint does not render it again.
    mutable QPixmap placeholderPixmap_;
    QString placeholderPixmapName_;
    bool round_ = false;
};
