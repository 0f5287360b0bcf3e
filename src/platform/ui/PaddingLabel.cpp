#include "platform/ui/PaddingLabel.h"

namespace platform {

PaddingLabel::PaddingLabel(QWidget *parent) : ElidingLabel(parent) { applyInsets(); }

PaddingLabel::PaddingLabel(const QString &text, QWidget *parent) : ElidingLabel(text, parent) { applyInsets(); }

void PaddingLabel::setTopInset(qreal v) { top_ = v, applyInsets(); }
void PaddingLabel::setBottomInset(qreal v) { bottom_ = v, applyInsets(); }
void PaddingLabel::setLeftInset(qreal v) { left_ = v, applyInsets(); }
void PaddingLabel::setRightInset(qreal v) { right_ = v, applyInsets(); }

// QLabel draws inside its contents rectangle and counts the contents margins in its size
// hints and height-for-width, which is exactly what the insets are.
void PaddingLabel::applyInsets()
{
    setContentsMargins(qRound(left_), qRound(top_), qRound(right_), qRound(bottom_));
}

} // namespace platform
