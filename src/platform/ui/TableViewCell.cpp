/*
 * Draws one list row and links it to the table that contains it. Control runs both ways: key
 * presses and focus climb the parent chain to the nearest TableView, which looks the cell up by
 * its widget pointer, while selected and highlighted flags are set from outside and merely trigger
 * a repaint. The title, detail and picture labels are built together on first request inside the
 * content view. The trailing edge holds either a caller's widget or a glyph mark, and one function
 * decides between them whenever either setting changes. Painting combines the flags, the selection
 * style and the keyboard focus.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ElidingLabel.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace platform {

// The content view takes all the stretch, so accessories appended to the same row later end up at
// the trailing edge at their own width.
TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), style_(style), reuseIdentifier_(reuseIdentifier)
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 0, 16, 0);
    row_->setSpacing(8);
    contentView_ = new QWidget(this);
    contentView_->setObjectName(QStringLiteral("contentView"));
    row_->addWidget(contentView_, 1);
    setMinimumHeight(0);
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::ListItem);
}

// Climbs rather than asking the direct parent, because a scroll area keeps its contents inside a
// viewport widget. A cell outside a table, or one the table has no index path for, does nothing.
void TableViewCell::activate()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(w)) {
            if (const std::optional<IndexPath> p = table->indexPathForCell(this))
                table->activateRow(*p);
            // Stops at the nearest table even when it has no path for this cell, so a table nested
            // in another never activates a row of the outer one.
            return;
        }
    }
}

void TableViewCell::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter on the number pad arrives with KeypadModifier, so it has to be let through as
        // well. Other combinations, such as Ctrl+Enter, go on to QWidget, which leaves them to the
        // parent.
        if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
            activate();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void TableViewCell::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // A row reached by Tab below the fold comes into view.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(w)) {
            if (const std::optional<IndexPath> p = table->indexPathForCell(this))
                table->scrollToRow(*p, TableView::ScrollPosition::None);
            break;
        }
    }
    update();
}

void TableViewCell::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

// text_ stands for all three labels: they are created in one go, so a non-null text_ means image_
// and detail_ exist too. The content view must not have a layout yet, since Qt refuses a second
// one; a subclass that lays it out itself must stay away from the label getters.
void TableViewCell::ensureStandardLayout()
{
    if (text_)
        return;
    auto *box = new QHBoxLayout(contentView_);
    box->setContentsMargins(0, 11, 0, 11);
    box->setSpacing(12);
    image_ = new QLabel(contentView_);
    image_->setObjectName(QStringLiteral("imageView"));
    // The row's picture goes with its title, which names the row.
    Accessibility::setDecorative(image_);
    image_->hide();
    box->addWidget(image_, 0, Qt::AlignVCenter);
    text_ = new QLabel(contentView_);
    text_->setObjectName(QStringLiteral("textLabel"));
    // A row's title is mostly the site's text: plain, or a name that looks like markup would
    // have QLabel read the local files it names.
    text_->setTextFormat(Qt::PlainText);
    // A detail longer than the row leaves it ends in "…" after a whole character, never
    // clipped inside one, and still reads and copies whole.
    detail_ = new ElidingLabel(contentView_);
    detail_->setObjectName(QStringLiteral("detailTextLabel"));
    if (style_ == Style::Subtitle) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(text_);
        column->addWidget(detail_);
        box->addLayout(column, 1);
        QFont small = detail_->font();
        // QFontInfo gives the resolved pixel size even where the font was set in points and QFont
        // itself would answer -1. A 13 pixel font becomes 11; the floor of 1 keeps the size valid
        // for tiny fonts.
        small.setPixelSize(qMax(1, QFontInfo(small).pixelSize() - 2));
        detail_->setFont(small);
    } else {
        box->addWidget(text_, 1);
        box->addWidget(detail_, 0, Qt::AlignRight | Qt::AlignVCenter);
        detail_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    QPalette p = detail_->palette();
    p.setColor(QPalette::WindowText, QColor(0x6B, 0x77, 0x8C));
    detail_->setPalette(p);
    if (style_ == Style::Default)
        detail_->hide();
}

QLabel *TableViewCell::textLabel()
{
    ensureStandardLayout();
    return text_;
}

// Answers null for the Default style, although the hidden label exists, so callers must check the
// style or the pointer.
QLabel *TableViewCell::detailTextLabel()
{
    ensureStandardLayout();
    return style_ == Style::Default ? nullptr : detail_;
}

// Asking for the picture also shows it, and from then on it takes part in the row's layout, even
// if no pixmap is set.
QLabel *TableViewCell::imageView()
{
    ensureStandardLayout();
    image_->show();
    return image_;
}

void TableViewCell::setAccessoryType(Accessory type)
{
    accessoryType_ = type;
    updateAccessory();
}

// Passing null removes the caller's widget and lets the accessory type show again. Setting the
// same view twice must return early, or the view would be scheduled for deletion while still in
// use.
void TableViewCell::setAccessoryView(QWidget *view)
{
    if (accessoryView_ == view)
        return;
    // Deferred deletion lets a button replace itself from its own click handler.
    if (accessoryView_)
        accessoryView_->deleteLater();
    accessoryView_ = view;
    if (view) {
        // A picture beside the row (an arrow, a mark) only decorates: the row names itself.
        // A control set there (a button, a switch) keeps its own name.
        if (auto *picture = qobject_cast<QLabel *>(view); picture && picture->text().isEmpty())
            Accessibility::setDecorative(picture);
        view->setParent(this);
        row_->addWidget(view, 0, Qt::AlignVCenter);
        // setParent() hides a widget, so it has to be shown again explicitly.
        view->show();
    }
    updateAccessory();
}

void TableViewCell::updateAccessory()
{
    // The caller's widget wins over the type without erasing it: with Checkmark set, adding a view
    // hides the mark, and clearing the view brings it back. The label is created once and then
    // only hidden or restyled.
    const bool mark = !accessoryView_ && accessoryType_ != Accessory::None;
    if (mark && !accessoryMark_) {
        accessoryMark_ = new QLabel(this);
        Accessibility::setDecorative(accessoryMark_);
        accessoryMark_->setObjectName(QStringLiteral("accessoryMark"));
        row_->addWidget(accessoryMark_, 0, Qt::AlignVCenter);
    }
    if (!accessoryMark_)
        return;
    accessoryMark_->setVisible(mark);
    if (!mark)
        return;
    const bool check = accessoryType_ == Accessory::Checkmark;
    const QString glyph = check ? QStringLiteral("check-mark") : QStringLiteral("accessory");
    accessoryMark_->setFont(IconGlyphs::fontFor(glyph, check ? 16 : 14));
    accessoryMark_->setText(IconGlyphs::text(glyph));
    QPalette p = accessoryMark_->palette();
    p.setColor(QPalette::WindowText, check ? palette().color(QPalette::Highlight) : QColor(0xC1, 0xC7, 0xD0));
    accessoryMark_->setPalette(p);
}

QColor TableViewCell::selectionColor() { return NamedColors::color(QStringLiteral("TableCellsSelectionColor")); }

void TableViewCell::setSelected(bool selected, bool animated)
{
    Q_UNUSED(animated)
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    Q_UNUSED(animated)
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    update();
}

// Resets the highlight through the virtual setter, so a subclass's override runs too. Texts,
// picture, accessory and selection stay as the last row left them, so whoever refills the cell
// must set those, including the ones meant to be empty.
void TableViewCell::prepareForReuse()
{
    setHighlighted(false, false);
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // SelectionStyle::None suppresses the fill alone; both flags are still kept and reported.
    const bool marked = selectionStyle_ != SelectionStyle::None && (selected_ || highlighted_);
    const QColor fill = marked ? selectionColor() : background_;
    if (fill.isValid() && fill.alpha() > 0)
        p.fillRect(rect(), fill);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The 2 pixel pen straddles its path, so the path is inset by 1: in a 300 by 44 cell it
        // runs from (1, 1) to (299, 43) and the stroke reaches exactly to the edges without being
        // cut.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace platform
