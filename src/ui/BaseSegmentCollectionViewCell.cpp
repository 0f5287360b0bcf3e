#include "ui/BaseSegmentCollectionViewCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QMouseEvent>
#include <QPainter>

QFont BaseSegmentCollectionViewCell::segmentDefaultFont() { return platform::Fonts::systemFont(14); }

QColor BaseSegmentCollectionViewCell::segmentDefaultColor() { return QColor(Qt::darkGray); }

QPixmap BaseSegmentCollectionViewCell::tinted(const QImage &image, const QColor &color)
{
    if (image.isNull())
        return {};
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    p.end();
    return QPixmap::fromImage(out);
}

BaseSegmentCollectionViewCell::BaseSegmentCollectionViewCell(QWidget *parent)
    : QWidget(parent), tint_(platform::NamedColors::color(QStringLiteral("MainColor")))
{
}

void BaseSegmentCollectionViewCell::setSelected(bool on)
{
    selected_ = on;
    configureUnderline();
    applyState();
}

void BaseSegmentCollectionViewCell::setHighlighted(bool on)
{
    highlighted_ = on;
    applyState();
}

void BaseSegmentCollectionViewCell::setTintColor(const QColor &c)
{
    tint_ = c;
    configureUnderline();
}

void BaseSegmentCollectionViewCell::setUnderlineHeight(qreal h)
{
    underlineHeight_ = h;
    configureUnderline();
}

void BaseSegmentCollectionViewCell::setUnderlineUnselectedColor(const QColor &c)
{
    underlineUnselectedColor_ = c;
    configureUnderline();
}

void BaseSegmentCollectionViewCell::setShowUnderline(bool on)
{
    showUnderline_ = on;
    if (!on && underlineView_) {
        delete underlineView_;
        underlineView_ = nullptr;
    }
    if (on && !underlineView_) {
        underlineView_ = new QWidget(this);
        underlineView_->setObjectName(QStringLiteral("underline"));
        underlineView_->setProperty("kelvaronViewTag", underlineTag);
        underlineView_->setAutoFillBackground(true);
        underlineView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        underlineView_->show();
    }
    configureUnderline();
}

void BaseSegmentCollectionViewCell::configureUnderline()
{
    if (!underlineView_)
        return;
    const int h = int(std::lround(underlineHeight_));
    underlineView_->setGeometry(0, height() - h, width(), h);
    underlineView_->raise();
    QPalette p = underlineView_->palette();
    p.setColor(QPalette::Window, selected_ ? tint_ : underlineUnselectedColor_);
    underlineView_->setPalette(p);
}

void BaseSegmentCollectionViewCell::setContentColor(const std::optional<QColor> &c)
{
    contentColor_ = c;
    applyState();
}

void BaseSegmentCollectionViewCell::setSelectedContentColor(const std::optional<QColor> &c)
{
    selectedContentColor_ = c;
    applyState();
}

void BaseSegmentCollectionViewCell::setAttributedTitles(std::optional<platform::AttributedString> normal,
                                                        std::optional<platform::AttributedString> highlighted,
                                                        std::optional<platform::AttributedString> selected)
{
    normalAttributedTitle_ = std::move(normal);
    highlightedAttributedTitle_ = std::move(highlighted);
    selectedAttributedTitle_ = std::move(selected);
    applyState();
}

void BaseSegmentCollectionViewCell::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    configureUnderline();
}

void BaseSegmentCollectionViewCell::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    e->accept();
    setHighlighted(true);
}

void BaseSegmentCollectionViewCell::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    e->accept();
    const bool inside = rect().contains(e->position().toPoint());
    setHighlighted(false);
    if (inside)
        emit tapped();
}

void BaseSegmentCollectionViewCell::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    setHighlighted(true);
}

void BaseSegmentCollectionViewCell::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    setHighlighted(false);
}

void BaseSegmentCollectionViewCell::applyTitle(QLabel *label, const QString &title) const
{
    const std::optional<platform::AttributedString> *own = nullptr;
    if (highlighted_ && highlightedAttributedTitle_)
        own = &highlightedAttributedTitle_;
    else if (selected_ && selectedAttributedTitle_)
        own = &selectedAttributedTitle_;
    else if (!selected_ && normalAttributedTitle_)
        own = &normalAttributedTitle_;
    QColor color;
    QFont font = segmentDefaultFont();
    QString text = title;
    if (own) {
        text = (*own)->string();
        font = (*own)->font(font);
        color = (*own)->color(selected_ ? selectedContentColor_.value_or(Qt::black)
                                        : contentColor_.value_or(segmentDefaultColor()));
    } else if (selected_ || highlighted_) {
        color = selectedContentColor_.value_or(Qt::black);
    } else {
        color = contentColor_.value_or(segmentDefaultColor());
    }
    label->setText(text);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void BaseSegmentCollectionViewCell::applyImage(QLabel *imageView, const QImage &image) const
{
    const QColor color = (highlighted_ || selected_) ? selectedContentColor_.value_or(segmentDefaultColor())
                                                     : contentColor_.value_or(segmentDefaultColor());
    imageView->setPixmap(tinted(image, color));
}
