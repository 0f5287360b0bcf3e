/*
 * Draws one action as a rounded card and runs its callback. make copies the action into a new
 * view, fixes its size and lays out the image and title, while paintEvent fills the card beneath
 * them. Mouse and keyboard input both end in didTapActionItemView, which emits tapped first and
 * then calls the action.
 */
#include "ui/ActionItemView.h"

#include "platform/ui/Accessibility.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const char *const kTagProperty = "kelvaronViewTag";
constexpr qreal kCornerRadius = 15;
constexpr qreal kShadowRadius = 3;
} // namespace

// Gives 0 for null and for a widget without the property, since an invalid QVariant converts to 0.
// The marker is 1000, so neither is taken for an action button.
int ActionItemView::tagOf(const QWidget *w) { return w ? w->property(kTagProperty).toInt() : 0; }

ActionItemView::ActionItemView(QWidget *parent) : QWidget(parent)
{
    // Set in the constructor, so a view created without make carries the marker too.
    setProperty(kTagProperty, tag);
}

ActionItemView *ActionItemView::make(const SwipeableCellAction &action, int index, QWidget *parent)
{
    auto *v = new ActionItemView(parent);
    v->setObjectName(QStringLiteral("actionItemView"));
    v->background_ = action.backgroundColor;

    auto *shadow = new QGraphicsDropShadowEffect(v);
    shadow->setColor(QColor(Qt::lightGray));
    shadow->setOffset(0, 0);
    // Qt's blur radius spans the whole soft edge; the card's shadow radius is half of it.
    shadow->setBlurRadius(kShadowRadius * 2);
    v->setGraphicsEffect(shadow);

    v->title_ = action.title;
    v->image_ = action.image;
    v->viewiWidth_ = action.width;
    v->viewHeight_ = action.height;
    v->verticalSpace_ = action.verticalSpace;
    v->index_ = index;
    v->action_ = action.action;
    // toSize rounds each side to the nearest pixel, so 79.6 by 60.2 becomes 80 by 60; sizeHint
    // rounds in the same way.
    v->setFixedSize(QSizeF(action.width, action.height).toSize());
    // Reached with Tab once the row shows its actions, and read as the button it is.
    v->setFocusPolicy(Qt::StrongFocus);
    platform::Accessibility::install();
    platform::Accessibility::setRole(v, QAccessible::Button);
    if (action.title)
        v->setAccessibleName(action.title->string());

    const bool hasImage = !action.image.isNull();
    const bool hasTitle = action.title.has_value();
    // Without content there is no layout and both label pointers stay null, but the card is still
    // painted and can be tapped.
    if (!hasImage && !hasTitle)
        return v;
    auto *column = new QVBoxLayout(v);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which centres the content
    // vertically.
    column->addStretch(1);
    if (hasImage) {
        v->imageView_ = new QLabel(v);
        v->imageView_->setObjectName(QStringLiteral("imageView"));
        v->imageView_->setAlignment(Qt::AlignCenter);
        v->imageView_->setPixmap(action.image);
        v->imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The button is read by its title.
        platform::Accessibility::setDecorative(v->imageView_);
        column->addWidget(v->imageView_, 0, Qt::AlignHCenter);
    }
    if (hasImage && hasTitle)
        column->addSpacing(qRound(action.verticalSpace));
    if (hasTitle) {
        v->titleLabel_ = new QLabel(v);
        v->titleLabel_->setObjectName(QStringLiteral("titleLabel"));
        v->titleLabel_->setAlignment(Qt::AlignCenter);
        // A title that contains markup is shown as typed instead of being read as rich text.
        v->titleLabel_->setTextFormat(Qt::PlainText);
        v->titleLabel_->setText(action.title->string());
        v->titleLabel_->setFont(action.title->font(v->titleLabel_->font()));
        if (action.title->hasColor()) {
            QPalette p = v->titleLabel_->palette();
            p.setColor(QPalette::WindowText, action.title->color({}));
            v->titleLabel_->setPalette(p);
        }
        v->titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(v->titleLabel_);
    }
    column->addStretch(1);
    return v;
}

void ActionItemView::setBackgroundColor(const QColor &c)
{
    background_ = c;
    update();
}

QSize ActionItemView::sizeHint() const { return QSizeF(viewiWidth_, viewHeight_).toSize(); }

void ActionItemView::paintEvent(QPaintEvent *)
{
    // An action without a valid colour gets no card fill; its labels still show.
    if (!background_.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.fillPath(path, background_);
}

void ActionItemView::mousePressEvent(QMouseEvent *e)
{
    // The card keeps the press, so the cell behind it neither slides nor selects.
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void ActionItemView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // The flag is read and cleared before the tap is handled, because the callback may delete this
    // view. No member may be used here after that call.
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Dragging off the card before letting go cancels the tap.
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        didTapActionItemView();
}

void ActionItemView::keyPressEvent(QKeyEvent *e)
{
    // Keys on the number pad arrive with KeypadModifier, so it counts as plain. Return with Ctrl
    // or Shift goes to the base class instead.
    const bool plain = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        didTapActionItemView();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ActionItemView::didTapActionItemView()
{
    emit tapped();
    if (action_) {
        // The callback may close the cell or rebuild the actions, which deletes this view.
        const auto action = action_;
        action();
    }
}
