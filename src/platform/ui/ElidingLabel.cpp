#include "platform/ui/ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

namespace platform {

// Plain unless a caller says otherwise: a label left to guess takes site text that looks like
// markup for rich text, and QLabel's document reads the local files such markup names.
ElidingLabel::ElidingLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

bool ElidingLabel::isPlain() const
{
    if (!pixmap().isNull())
        return false;
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

// Where QLabel draws its text: inside the contents margins and its own margin.
QRect ElidingLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

// As QLabel draws plain text: in the text's own direction, so a right-to-left text stands at
// its leading edge, the right, cut or not.
int ElidingLabel::drawFlags() const
{
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    return int(QStyle::visualAlignment(direction, alignment())) | (wordWrap() ? Qt::TextWordWrap : 0)
         | (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

QString ElidingLabel::shownText() const
{
    const QString whole = text();
    if (!isPlain() || whole.isEmpty())
        return whole;
    const QRect room = textRect();
    const QFontMetrics metrics(font());
    // Measured as QLabel measures its size: a centred block's half pixels would round it a
    // pixel larger than the label made itself for it.
    const int measure = drawFlags() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const auto fits = [&](const QString &shown) {
        const QRect drawn = metrics.boundingRect(QRect(room.topLeft(), QSize(room.width(), 1 << 20)), measure, shown);
        return drawn.width() <= room.width() && drawn.height() <= std::max(room.height(), metrics.height());
    };
    if (fits(whole))
        return whole;
    // The rest after a kept start, cut to the width; an ellipsis measured a little narrower
    // than it draws (a joined Arabic letter before it) is cut again, a little shorter.
    const auto cut = [&](const QString &kept, QString rest) {
        rest.replace(u'\n', u' ');
        QString shown;
        for (int w = room.width(); w > 0; w -= 2) {
            shown = kept + metrics.elidedText(rest, Qt::ElideRight, w);
            if (fits(shown))
                break;
        }
        return shown;
    };
    if (!wordWrap())
        return cut(QString(), whole);
    // The lines the height holds as they wrap, the last of them ending in the ellipsis.
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        starts.append(line.textStart());
    }
    layout.endLayout();
    for (int lines = std::max(1, room.height() / std::max(1, metrics.lineSpacing())); lines >= 1; --lines) {
        const int last = starts.value(std::min<int>(lines, int(starts.size())) - 1);
        const QString shown = cut(whole.left(last), whole.mid(last));
        if (lines == 1 || fits(shown))
            return shown;
    }
    return whole;
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), drawFlags(), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidingLabel::event(QEvent *event)
{
    // A tooltip of the label's own wins; else a cut text shows whole, as the plain text it is:
    // a tooltip takes text that looks like markup for rich text, and its label would read the
    // local files such markup names.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        const QString whole = text();
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           Qt::mightBeRichText(whole) ? Qt::convertFromPlainText(whole, Qt::WhiteSpaceNormal) : whole, this);
        return true;
    }
    return QLabel::event(event);
}

} // namespace platform
