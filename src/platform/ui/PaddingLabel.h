#pragma once

#include "platform/ui/ElidingLabel.h"

namespace platform {

// A label that draws its text inside insets and grows its natural size by them. The top
// inset starts at 16, the others at 0. Wrapped text wraps inside the insets:
// preferredMaxLayoutWidth() follows the width minus the side insets. A text longer than the
// room inside the insets ends in "…" between whole characters.
class PaddingLabel : public ElidingLabel {
    Q_OBJECT
    Q_PROPERTY(qreal topInset READ topInset WRITE setTopInset)
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset)
    Q_PROPERTY(qreal leftInset READ leftInset WRITE setLeftInset)
    Q_PROPERTY(qreal rightInset READ rightInset WRITE setRightInset)
public:
    explicit PaddingLabel(QWidget *parent = nullptr);
    explicit PaddingLabel(const QString &text, QWidget *parent = nullptr);

    qreal topInset() const { return top_; }
    qreal bottomInset() const { return bottom_; }
    qreal leftInset() const { return left_; }
    qreal rightInset() const { return right_; }
    void setTopInset(qreal v);
    void setBottomInset(qreal v);
    void setLeftInset(qreal v);
    void setRightInset(qreal v);

    // The width wrapped text may take: the label's width minus the side insets.
    int preferredMaxLayoutWidth() const { return width() - qRound(left_ + right_); }

private:
    void applyInsets();

    qreal top_ = 16, bottom_ = 0, left_ = 0, right_ = 0;
};

} // namespace platform
