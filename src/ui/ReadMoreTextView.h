#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/ui/AttributedString.h"

namespace platform {
class AttributedTextLayout;
}
class ReadMoreToggle;

// A read-only text that shows long descriptions cut to maximumNumberOfLines lines with a
// tappable "... more" toggle at the cut; a tap on it shows the whole text, followed by an
// optional read-less toggle that cuts it again. shouldTrim chooses the state at every
// layout pass; onSizeChange hears each change of height, so a list can relayout its row.
//
// A press on plain text is not taken: it goes on to the widgets behind (the row of a
// list). A press on a link is taken and a release on the same link emits linkActivated.
//
// The toggle shown is also a control of its own (a ReadMoreToggle over its words): Tab
// reaches it and Space or Enter presses it as a tap would.
class ReadMoreTextView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int maximumNumberOfLines READ maximumNumberOfLines WRITE setMaximumNumberOfLines)
    Q_PROPERTY(QString readMoreText READ readMoreText WRITE setReadMoreText)
    Q_PROPERTY(QString readLessText READ readLessText WRITE setReadLessText)
    Q_PROPERTY(bool shouldTrim READ shouldTrim WRITE setShouldTrim)
public:
    using AttributedString = platform::AttributedString;
    using SizeChange = std::function<void(ReadMoreTextView *)>;

    explicit ReadMoreTextView(QWidget *parent = nullptr);
    ~ReadMoreTextView() override;

    // The callback is kept as long as the view; it may relayout the view's holder.
    void setOnSizeChange(SizeChange callback) { onSizeChange_ = std::move(callback); }
    // For a view inside a table row (holder): changed runs on each change of the view's
    // height while context lives, told whether the text is open, once the layouts up to
    // holder have forgotten their measure of the view (it tells from inside its own layout
    // pass, before they learn of it on a later turn). A cut made before anyone followed
    // (while the row was made or given its width) is told once on the next turn. Takes the
    // place of the size callback.
    void followHeight(QWidget *holder, QObject *context, std::function<void(bool opened)> changed);

    int maximumNumberOfLines() const { return maximumNumberOfLines_; }
    void setMaximumNumberOfLines(int lines);

    const std::optional<AttributedString> &attributedReadMoreText() const { return attributedReadMoreText_; }
    void setAttributedReadMoreText(const std::optional<AttributedString> &toggle);
    const std::optional<AttributedString> &attributedReadLessText() const { return attributedReadLessText_; }
    void setAttributedReadLessText(const std::optional<AttributedString> &toggle);
    // Plain forms of the toggles: an empty text reads "no toggle"; a text set here takes
    // the view's font and colour.
    QString readMoreText() const;
    void setReadMoreText(const QString &text);
    QString readLessText() const;
    void setReadLessText(const QString &text);

    bool shouldTrim() const { return shouldTrim_; }
    void setShouldTrim(bool trim);

    QMarginsF readMoreTextPadding() const { return readMoreTextPadding_; }
    void setReadMoreTextPadding(const QMarginsF &padding) { readMoreTextPadding_ = padding; }
    QMarginsF readLessTextPadding() const { return readLessTextPadding_; }
    void setReadLessTextPadding(const QMarginsF &padding) { readLessTextPadding_ = padding; }

    // The text shown now (cut or toggled); originalAttributedText() is the text as set.
    QString text() const { return storage_.string(); }
    void setText(const QString &text);
    AttributedString attributedText() const { return storage_; }
    void setAttributedText(const AttributedString &text);
    const std::optional<AttributedString> &originalAttributedText() const { return originalAttributedText_; }

    // The font and colour of characters without their own (the system font of 14 and
    // black until set).
    QFont textFont() const;
    void setTextFont(const QFont &font);
    QColor textColor() const { return textColor_.value_or(QColor(Qt::black)); }
    void setTextColor(const QColor &color);

    // Space around the text container, and the blank at both ends of each line.
    QMarginsF textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(const QMarginsF &inset);
    qreal lineFragmentPadding() const { return lineFragmentPadding_; }
    void setLineFragmentPadding(qreal padding);

    // The next layout pass starts again from the full text (after a change of the text,
    // the toggles or the width).
    void setNeedsUpdateTrim();
    // Asks for a layout pass on the next turn of the event loop, or runs it now.
    void setNeedsLayout();
    void layoutIfNeeded();

    // The number of lines shown now.
    int visibleLineCount() const;
    // Where a toggle is drawn, in the view's coordinates (null when it is not shown).
    QRectF readMoreToggleRect() const;
    QRectF readLessToggleRect() const;
    // Where the toggle shown now is drawn, one box per line its words take (words that wrap
    // are two boxes, and the span between them is other text).
    QList<QRectF> shownToggleLines() const;

    int intrinsicHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void linkActivated(const QString &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setupDefaults();
    void layoutSubviews();
    AttributedString makeAttributedText(const QString &text) const;
    void applyTrim();
    void removeTrim();
    std::optional<std::pair<int, int>> rangeToReplaceWithReadMoreText() const;
    int trimStartIndex(const platform::AttributedTextLayout &layout) const;
    QRectF toggleBoundingRect(const AttributedString &toggle) const;
    void notifySizeChangeIfNeeded();
    std::optional<bool> toggleHit(const QPointF &point) const;
    bool isPointInCharacterRange(const QPointF &point, int start, int length, const QMarginsF &padding) const;
    std::optional<int> characterIndexAtPoint(const QPointF &point) const;
    QString linkAt(const QPointF &point) const;
    qreal containerWidth() const;
    qreal containerWidth(int viewWidth) const;
    std::unique_ptr<platform::AttributedTextLayout> layoutOf(const AttributedString &text, int maximumLines,
                                                             qreal width) const;
    void textChanged();
    // Where a toggle shown at the end of the text is drawn, one box per line; none when it
    // is not shown.
    QList<QRectF> toggleLines(const std::optional<AttributedString> &toggle, bool shown) const;
    void placeToggle();
    void toggleActivated();

    SizeChange onSizeChange_;
    int maximumNumberOfLines_ = 0;
    std::optional<AttributedString> attributedReadMoreText_;
    std::optional<AttributedString> attributedReadLessText_;
    bool shouldTrim_ = false;
    QMarginsF readMoreTextPadding_;
    QMarginsF readLessTextPadding_;
    std::optional<int> cachedIntrinsicContentHeight_;
    bool needsUpdateTrim_ = false;
    int originalMaximumNumberOfLines_ = 0;
    std::optional<AttributedString> originalAttributedText_;

    // The text storage and the text container of the view.
    AttributedString storage_;
    int containerMaximumNumberOfLines_ = 0;
    std::optional<QFont> font_;
    std::optional<QColor> textColor_;
    QMarginsF textContainerInset_{0, 8, 0, 8};
    qreal lineFragmentPadding_ = 5;
    bool layoutPending_ = false;
    // The width of the last layout pass.
    int laidOutWidth_ = -1;
    // The next size report goes out even with an unchanged height.
    bool remeasure_ = false;
    QString pressedLink_;
    bool pressTaken_ = false;
    ReadMoreToggle *toggle_ = nullptr;
};
