/*
 * Covers a widget with a panel that shows a spinner, picture, title, description and button, as
 * the given status asks. show() replaces an overlay that is already there, and current() finds it
 * again by object name among the direct children, so no separate record is kept. The overlay is a
 * plain child outside any layout of its parent, and follows the parent's size through an event
 * filter.
 */
#include "platform/ui/StatusOverlay.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NamedColors.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace platform {

namespace {
const QString kName = QStringLiteral("kelvaronStatusOverlay");

// A scrolling view tells a screen reader only of its viewport and bars, and sends only the
// viewport's wheel turns to its pull to refresh: the status lies on the viewport there.
QWidget *host(QWidget *over)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(over);
    return area ? area->viewport() : over;
}
const QWidget *host(const QWidget *over) { return host(const_cast<QWidget *>(over)); }
} // namespace

// The parent is the viewport for a scrolling view, but the context falls back to the widget that
// was passed in.
StatusOverlay::StatusOverlay(QWidget *over, const Status &status, QObject *context)
    : QWidget(host(over)), status_(status), context_(context ? context : over)
{
    setObjectName(kName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    // This stretch and the equal one at the end keep the contents centred vertically.
    column->addStretch(1);
    spinner_ = new ActivityIndicator(this);
    spinner_->setCentred(false);
    image_ = new QLabel(this);
    // Plain before the texts go in: a failure's description is often the site's message, and
    // as markup QLabel would read the local files it names.
    title_ = new QLabel(this);
    description_ = new QLabel(this);
    for (QLabel *l : {title_, description_})
        l->setTextFormat(Qt::PlainText);
    title_->setText(status.title);
    description_->setText(status.description);
    button_ = new QPushButton(status.actionTitle, this);
    title_->setObjectName(QStringLiteral("statusTitle"));
    description_->setObjectName(QStringLiteral("statusDescription"));
    button_->setObjectName(QStringLiteral("statusAction"));
    Accessibility::setDecorative(image_);
    for (QLabel *l : {image_, title_, description_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(18);
    title_->setFont(big);
    image_->setPixmap(status.image);
    // Hidden widgets take no room in the layout, so a status with only a title shows just that,
    // without gaps for the missing parts.
    image_->setVisible(!status.image.isNull());
    title_->setVisible(!status.title.isEmpty());
    description_->setVisible(!status.description.isEmpty());
    button_->setVisible(!status.actionTitle.isEmpty());
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addWidget(image_);
    column->addWidget(title_);
    column->addWidget(description_);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    if (status.isLoading)
        spinner_->startAnimating();
    connect(button_, &QPushButton::clicked, this, [this] {
        // The action runs only while there is a context, and an empty std::function is skipped
        // because calling it would throw.
        if (context_ && status_.action)
            status_.action();
    });
    // No layout places the overlay, so it takes the parent's size once here and again in
    // eventFilter() on each resize.
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    raise();
    // The static show() of this class hides the inherited one, so the base class has to be named.
    QWidget::show();
}

StatusOverlay *StatusOverlay::show(QWidget *over, const Status &status, QObject *context)
{
    if (!over)
        return nullptr;
    remove(over);
    return new StatusOverlay(over, status, context);
}

void StatusOverlay::remove(QWidget *over)
{
    if (StatusOverlay *old = current(over)) {
        // The old overlay lives on until the event loop deletes it. Without its name current() no
        // longer finds it, and a new one can take its place straight away. The delay also lets the
        // overlay's own button call this from its click.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
}

StatusOverlay *StatusOverlay::current(const QWidget *over)
{
    // Only direct children are searched, so an overlay lying on some widget further inside is not
    // taken for this one's.
    return over ? host(over)->findChild<StatusOverlay *>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

bool StatusOverlay::eventFilter(QObject *watched, QEvent *e)
{
    // A child added later would be stacked above the overlay, so it is raised again then as well
    // as on a resize.
    if (watched == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    // The parent still has to handle these events itself, so none is held back.
    return false;
}

void StatusOverlay::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass paints no background of its own here, so the window colour is
    // filled in to cover the content beneath.
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace platform
