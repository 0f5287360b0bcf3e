/*
 * Lays a page over a table's viewport and decides, on each change of the rows, whether it shows.
 * attach() builds the page and runs the first decision; after that the table's rowsChanged signal
 * drives reloadEmptyState(), which lets the configure callback fill the page through its setters
 * before showing it. Taps travel the other way, as signals to which at most one handler each is
 * connected. The table and the context are held as guarded pointers, so either may be destroyed
 * before the page.
 */
#include "platform/ui/EmptyStatePage.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Animations.h"
#include "platform/ui/TableView.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace platform {

namespace {
// Empty text hides the label, so it takes no room in the column. A default font means none was
// given and leaves the label's font as it is, whereas an invalid colour sets the text back to
// black, whatever an earlier call chose.
void styleLabel(QLabel *label, const QString &text, const QFont &font, const QColor &color)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
    if (font != QFont())
        label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.isValid() ? color : QColor(Qt::black));
    label->setPalette(p);
}
} // namespace

// The viewport becomes the parent, which gives the page its owner and lets of() find it. The table
// must not be null here; attach() checks that first.
EmptyStatePage::EmptyStatePage(TableView *table, QObject *context, Configure configure)
    : QWidget(table->viewport()), table_(table), context_(context), configure_(std::move(configure))
{
    setObjectName(QStringLiteral("emptyStatePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("emptyStateImage"));
    // The title and detail say what the picture shows.
    Accessibility::setDecorative(image_);
    image_->setAlignment(Qt::AlignCenter);
    image_->hide();
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("emptyStateDetail"));
    for (QLabel *l : {title_, detail_}) {
        // Often the site's words (a failure's message): plain, so nothing they name is read.
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->hide();
    }
    button_ = new StatefulButton(this);
    button_->setObjectName(QStringLiteral("emptyStateButton"));
    button_->setMinimumSize(168, 44);
    button_->setCursor(Qt::PointingHandCursor);
    button_->hide();
    column->addWidget(image_);
    column->addWidget(title_);
    column->addWidget(detail_);
    column->addSpacing(8);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(button_, &QAbstractButton::clicked, this, &EmptyStatePage::buttonTapped);
    // With the page as receiver, the connection ends when the page is destroyed.
    connect(table, &TableView::rowsChanged, this, &EmptyStatePage::reloadEmptyState);
    hide();
}

EmptyStatePage *EmptyStatePage::attach(TableView *table, QObject *context, Configure configure)
{
    if (!table)
        return nullptr;
    // The old page goes first, so that of() finds only the new one.
    detach(table);
    auto *page = new EmptyStatePage(table, context, std::move(configure));
    page->reloadEmptyState();
    return page;
}

EmptyStatePage *EmptyStatePage::of(const TableView *table)
{
    // The page is looked up by type and object name among the viewport's direct children, so
    // renaming it would hide it from of() and detach().
    return table ? table->viewport()->findChild<EmptyStatePage *>(QStringLiteral("emptyStatePage"),
                                                                   Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void EmptyStatePage::detach(TableView *table)
{
    if (EmptyStatePage *old = of(table)) {
        if (table->backgroundView() == old)
            table->setBackgroundView(nullptr);
        // deleteLater() leaves the old page a child of the viewport until the event loop runs;
        // without its name, of() no longer finds it in the meantime.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
}

void EmptyStatePage::setTitle(const QString &text, const QFont &font, const QColor &color)
{
    styleLabel(title_, text, font, color);
}

QString EmptyStatePage::title() const { return title_->text(); }

void EmptyStatePage::setDetail(const QString &text, const QFont &font, const QColor &color)
{
    styleLabel(detail_, text, font, color);
}

QString EmptyStatePage::detail() const { return detail_->text(); }

void EmptyStatePage::setImage(const QPixmap &image)
{
    image_->setPixmap(image);
    image_->setVisible(!image.isNull());
}

// Title, font and colour are stored for the given state. A default font or an invalid colour
// leaves that state's earlier one in place.
void EmptyStatePage::setButtonTitle(const QString &title, StatefulButton::State state, const QFont &font,
                                    const QColor &color)
{
    button_->setTitle(title, state);
    if (font != QFont())
        button_->setTitleFont(font, state);
    if (color.isValid())
        button_->setTitleColor(color, state);
    updateButtonVisibility();
}

void EmptyStatePage::setButtonBackgroundImage(const QPixmap &image, StatefulButton::State state)
{
    button_->setBackgroundImage(image, state);
    updateButtonVisibility();
}

void EmptyStatePage::updateButtonVisibility()
{
    // Either a title or a background image is enough to show the button. Both setters end here, so
    // clearing the last of the two hides it again.
    button_->setVisible(!button_->title().isEmpty() || !button_->backgroundImage().isNull());
}

void EmptyStatePage::setBackgroundColor(const QColor &color)
{
    background_ = color;
    update();
}

// The attribute covers child widgets as well: with touch off, the button gets no clicks either,
// and they go to what lies beneath the page.
void EmptyStatePage::setAllowsTouch(bool on) { setAttribute(Qt::WA_TransparentForMouseEvents, !on); }

void EmptyStatePage::onButtonTap(QObject *context, std::function<void()> handler)
{
    // Dropping the old connection first keeps a tap from running two handlers. A null context or
    // an empty handler therefore just removes the current one, and a handler also ends with its
    // context.
    disconnect(buttonHandler_);
    if (context && handler)
        buttonHandler_ = connect(this, &EmptyStatePage::buttonTapped, context, std::move(handler));
}

void EmptyStatePage::onContentTap(QObject *context, std::function<void()> handler)
{
    disconnect(contentHandler_);
    if (context && handler)
        contentHandler_ = connect(this, &EmptyStatePage::contentTapped, context, std::move(handler));
}

// Rows win over everything: with at least one, the page hides and gives up its place as background
// view without running the callback.
void EmptyStatePage::reloadEmptyState()
{
    if (!table_)
        return;
    if (table_->totalRows() > 0) {
        hide();
        if (table_->backgroundView() == this)
            table_->setBackgroundView(nullptr);
        return;
    }
    // Runs before display_ is read, so the callback can call setShouldDisplay() and have it count
    // in this same pass. Once the context is gone, the page keeps its last contents.
    if (configure_ && context_)
        configure_(this);
    if (!display_) {
        hide();
        return;
    }
    // Read before the page is handed to the table, so that only a page coming out of hiding fades
    // in; a reload while it shows does not start the fade again.
    const bool wasHidden = isHidden();
    table_->setBackgroundView(this);
    // The page sits above the (empty) rows so that its button can be tapped.
    raise();
    // A duration of 0 shows the page at once, with no effect installed.
    const int duration = Animations::duration(fadeIn_ && wasHidden);
    if (duration > 0) {
        auto *effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", this);
        fade->setDuration(duration);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // The effect is needed only for the fade; removing it also deletes it, and the page paints
        // directly again.
        connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Presses on the labels arrive here too, since they leave them unclaimed, so a tap on the text
// counts as a content tap; the button keeps its own. Accepting the event stops it from going on to
// the table.
void EmptyStatePage::mousePressEvent(QMouseEvent *e)
{
    pressedOnPage_ = e->button() == Qt::LeftButton;
    e->accept();
}

void EmptyStatePage::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // A tap needs both ends on the page: a left press dragged off it and let go outside emits
    // nothing.
    if (pressedOnPage_ && rect().contains(e->position().toPoint()))
        emit contentTapped();
    pressedOnPage_ = false;
}

void EmptyStatePage::paintEvent(QPaintEvent *)
{
    // With no colour set, the default being invalid, nothing is filled and what lies behind the
    // page shows through.
    if (background_.isValid() && background_.alpha() > 0)
        QPainter(this).fillRect(rect(), background_);
}

} // namespace platform
