/*
 * Lays out one field row and turns mouse and key input on it into contentTapped(). The constructor
 * picks how the value is formatted, and each choice ends in showContent, which records the value
 * and sets the label to rich or plain text. The avatar and the gap beside it are sized together.
 * The generated form lives in content_, whose events pass through eventFilter; they count as taps
 * only after setTappable(true).
 */
#include "details/DetailSingleItem.h"

#include "details/AttributedHtml.h"
#include "details/DetailBlockBorder.h"
#include "details/DetailFieldTitle.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/SRCopyableLabel.h"
#include "site/Bundle.h"
#include "ui/CustomImageView.h"

#include "ui_DetailSingleItem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QTextCharFormat bodyFormat(const char *face)
{
    QTextCharFormat format;
    format.setFont(platform::Fonts::named(QString::fromLatin1(face), 16));
    format.setForeground(platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    return format;
}

} // namespace

DetailSingleItem::DetailSingleItem(const std::optional<QString> &content,
                                   const std::optional<platform::AttributedString> &attributedContent,
                                   const std::optional<QString> &title, const std::optional<QString> &image,
                                   bool keepsAttributes, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::DetailSingleItem>())
{
    setObjectName(QStringLiteral("detailSingleItem"));
    content_ = new QWidget(this);
    ui_->setupUi(content_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_);

    DetailFieldTitle::style(ui_->labelFieldTitle);
    // The font and palette set here carry the plain value, which brings no format of its own; the
    // rich branches below put theirs in the text.
    ui_->labelFieldContent->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    QPalette bodyPalette = ui_->labelFieldContent->palette();
    bodyPalette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    ui_->labelFieldContent->setPalette(bodyPalette);
    // The value is read, not followed: links in it stay text.
    ui_->labelFieldContent->setOpenExternalLinks(false);
    ui_->labelFieldContent->setContentsMargins(0, 0, 0, 0);
    ui_->labelFieldContent->setIndent(0);

    ui_->labelFieldTitle->setText(title.value_or(QString()));

    // The argument is const, so the body format is merged into a copy, over its whole length,
    // before the blanks are trimmed.
    if (attributedContent && !keepsAttributes) {
        platform::AttributedString copy = *attributedContent;
        copy.mergeFormat(0, copy.length(), bodyFormat("Montserrat-Regular"));
        showContent(AttributedHtml::trimmedWhitespace(copy), true);
    } else if (attributedContent) {
        showContent(*attributedContent, true);
    } else if (title && *title == Bundle::localized(QStringLiteral("status"))) {
        // The title is compared with the localised word, so the match follows the app's language.
        // The value goes through the rich path because a plain label would drop the bold format.
        showContent(platform::AttributedString(content.value_or(QString()), bodyFormat("Montserrat-Bold")), true);
    } else {
        showContent(platform::AttributedString(content.value_or(QString())), false);
    }

    // The creator's avatar and the request type's icon, round beside their title.
    ui_->imageView->setRound(true);
    if (!image) {
        // Zero hides the gap as well, so the title starts at the row's leading edge.
        setConstraintFromLabelToView(0);
        ui_->imageView->hide();
    } else if (image->isEmpty()) {
        imageString = *image;
        ui_->imageView->loadImage(QString(), QStringLiteral("defaultProject"));
    } else {
        // Keeps the address with its added options, so imageString can differ from the image
        // passed in.
        imageString = avatarAddress(*image);
        ui_->imageView->show();
        setConstraintFromLabelToView(avatarSpacing);
        ui_->imageView->loadImage(*imageString, QStringLiteral("default_User"));
    }
    content_->installEventFilter(this);
    DetailBlockBorder::add(this);
}

// Defined here, where the generated Ui class is complete, as the unique_ptr needs to delete it.
DetailSingleItem::~DetailSingleItem() = default;

QWidget *DetailSingleItem::contentView() const { return content_; }
platform::SRCopyableLabel *DetailSingleItem::labelFieldTitle() const { return ui_->labelFieldTitle; }
CustomImageView *DetailSingleItem::imageView() const { return ui_->imageView; }
QLabel *DetailSingleItem::labelFieldContent() const { return ui_->labelFieldContent; }

// Asks isHidden rather than isVisible, so the answer also holds before the row itself is on
// screen.
int DetailSingleItem::constraintFromLabelToView() const
{
    return ui_->imageView->isHidden() ? 0 : ui_->imageView->maximumWidth() + ui_->labelGap->maximumWidth();
}

// For example, with an avatar at most 25 wide, a space of 33 leaves a gap of 8. An avatar wider
// than the space gives a gap of 0, not a negative width.
void DetailSingleItem::setConstraintFromLabelToView(int space)
{
    // The avatar's own width is part of the space; the rest is the gap before the title.
    const int gap = std::max(0, space - ui_->imageView->maximumWidth());
    ui_->labelGap->setFixedWidth(gap);
    ui_->labelGap->setHidden(space == 0);
}

// An address that already holds one of the size options comes back unchanged. Otherwise /avatar
// becomes /avatar?format=png&size=large, and /avatar?id=5 becomes
// /avatar?id=5&format=png&size=large.
QString DetailSingleItem::avatarAddress(const QString &address)
{
    if (address.contains(QStringLiteral("s=")) || address.contains(QStringLiteral("size=")))
        return address;
    // An address without a query starts one rather than glueing the options to its path.
    return address + (address.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?"))
           + QStringLiteral("format=png&size=large");
}

// In plain mode a value such as <b>x</b> is shown letter for letter. An empty value hides the
// label, so it takes no room under the title.
void DetailSingleItem::showContent(const platform::AttributedString &text, bool rich)
{
    shown_ = text;
    if (rich) {
        ui_->labelFieldContent->setTextFormat(Qt::RichText);
        ui_->labelFieldContent->setText(AttributedHtml::toHtml(text));
    } else {
        ui_->labelFieldContent->setTextFormat(Qt::PlainText);
        ui_->labelFieldContent->setText(text.string());
    }
    ui_->labelFieldContent->setHidden(text.isEmpty());
}

void DetailSingleItem::setTappable(bool tappable)
{
    tappable_ = tappable;
    // A label with selectable text takes mouse presses for itself; without interaction it lets
    // them through to content_, where the filter sees them.
    ui_->labelFieldContent->setTextInteractionFlags(tappable ? Qt::NoTextInteraction
                                                             : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content_->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Reachable from the keyboard as well: Return or Space taps it.
    content_->setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // A screen reader meets it as the button it is, read by its title and value.
    platform::Accessibility::setRole(content_, tappable ? QAccessible::Button : QAccessible::NoRole);
}

// Handles input on content_ only, and only while tappable; the rest goes to the base class.
bool DetailSingleItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content_ && tappable_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                emit contentTapped();
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonPress) {
            // Only a left press arms the tap. Pressing another button while the left is held
            // clears pressed_, which cancels the tap. The second press of a double click arrives
            // as another event type, so a double click taps once.
            pressed_ = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            return pressed_;
        }
        if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            // Cleared before the signal, so a slot that runs its own event loop finds no press
            // pending. A release outside the row is consumed without a tap.
            pressed_ = false;
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && content_->rect().contains(mouse->position().toPoint()))
                emit contentTapped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
