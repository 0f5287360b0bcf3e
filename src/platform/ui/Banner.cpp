#include "platform/ui/Banner.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/ui/Color.h"
#include "platform/ui/Style.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace platform {

Banner::Banner(const QString &title, const QString &subtitle, int style) : QWidget(nullptr), style_(style)
{
    setObjectName(QStringLiteral("banner"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(2);
    // Plain before the texts go in: they may be the site's, and as markup QLabel would read
    // the local files they name.
    title_ = new QLabel(this);
    subtitle_ = new QLabel(this);
    for (QLabel *l : {title_, subtitle_})
        l->setTextFormat(Qt::PlainText);
    title_->setText(title);
    subtitle_->setText(subtitle);
    title_->setObjectName(QStringLiteral("bannerTitle"));
    subtitle_->setObjectName(QStringLiteral("bannerSubtitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    for (QLabel *l : {title_, subtitle_}) {
        l->setWordWrap(true);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l);
    }
    subtitle_->setVisible(!subtitle.isEmpty());
    hide();
}

QColor Banner::defaultColor(int style)
{
    switch (style) {
    case Success:
        return Color::fromHexString(QStringLiteral("#216E4E"));
    case Warning:
        return Color::fromHexString(QStringLiteral("#E2740F"));
    case Danger:
        return Color::fromHexString(QStringLiteral("#C9372C"));
    default:
        return Color::fromHexString(QStringLiteral("#1D5FA8"));
    }
}

void Banner::setColorProvider(ColorProvider provider)
{
    colors_ = std::move(provider);
    update();
}

QColor Banner::backgroundColor() const { return colors_ ? colors_(style_) : defaultColor(style_); }

QString Banner::title() const { return title_->text(); }
QString Banner::subtitle() const { return subtitle_->text(); }

void Banner::onTap(QObject *context, std::function<void()> handler)
{
    if (context && handler)
        connect(this, &Banner::tapped, context, std::move(handler));
}

QPushButton *Banner::addAction(const QString &text, QObject *context, std::function<void()> handler)
{
    if (!action_) {
        action_ = new QPushButton(this);
        action_->setObjectName(QStringLiteral("bannerAction"));
        action_->setFocusPolicy(Qt::StrongFocus);
        platform::Style::setRole(action_, platform::Style::Role::Secondary);
        layout()->addWidget(action_);
        // A press on the button is not a tap on the banner: the button's own handler runs.
        connect(action_, &QPushButton::clicked, this, &Banner::dismiss);
    }
    action_->setText(text);
    action_->setAccessibleName(text);
    // Added to a banner already on screen, it shows with it.
    action_->setVisible(true);
    if (context && handler)
        connect(action_, &QPushButton::clicked, context, std::move(handler));
    place();
    return action_;
}

void Banner::show(QWidget *over, int durationMs, Clock *clock)
{
    if (!over)
        return;
    setParent(over);
    over->installEventFilter(this);
    // Text on the banner is white on dark colours and dark on light ones.
    const QColor text = Color::isDarkColor(backgroundColor()) ? QColor(Qt::white) : QColor(0x17, 0x2B, 0x4D);
    for (QLabel *l : {title_, subtitle_}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
    }
    place();
    QWidget::show();
    raise();
    if (durationMs <= 0)
        return;
    clock_ = clock ? clock : Services::current().clock;
    if (clock_)
        timer_ = clock_->singleShot(durationMs, this, [this] {
            timer_ = 0;
            dismiss();
        });
    else
        QTimer::singleShot(durationMs, this, &Banner::dismiss);
}

void Banner::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    if (timer_ && clock_)
        clock_->cancel(timer_);
    timer_ = 0;
    hide();
    emit dismissed();
    deleteLater();
}

void Banner::place()
{
    if (!parentWidget())
        return;
    const int width = parentWidget()->width();
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry(0, 0, width, height);
}

bool Banner::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        place();
    return false;
}

void Banner::mousePressEvent(QMouseEvent *e) { e->accept(); }

void Banner::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (dismissed_ || !rect().contains(e->position().toPoint()))
        return;
    emit tapped();
    dismiss();
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), backgroundColor());
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 40));
}

} // namespace platform
