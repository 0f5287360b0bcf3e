#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

#include "platform/ui/AttributedString.h"

class ExpandableLabelDelegate;
class ReadMoreToggle;

namespace platform {
class AttributedTextLayout;
}

// A label that shows its text in two forms, both built when the text is set:
// collapsed, cut to numberOfLines lines ending in an ellipsis and a link ("More"), and
// expanded, the whole text optionally followed by a link that collapses it again. A tap
// on the link switches the form and tells the delegate; any other tap reaches the
// delegate as a plain tap. The link shown is also a control of its own (a ReadMoreToggle
// over its words): Tab reaches it and Space or Enter presses it as a tap would.
//
// Set the lines, the links and the ellipsis first and the text last: changing them (or the
// width) later does not rebuild the forms until the text is set again.
class ExpandableLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed)
    Q_PROPERTY(bool shouldExpand READ shouldExpand WRITE setShouldExpand)
    Q_PROPERTY(bool shouldCollapse READ shouldCollapse WRITE setShouldCollapse)
    Q_PROPERTY(int numberOfLines READ numberOfLines WRITE setNumberOfLines)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    using AttributedString = platform::AttributedString;
    using Range = std::pair<int, int>; // location, length

    // How the last collapsed line is cut to make room for the link.
    enum class TextReplacementType { character, word };
    Q_ENUM(TextReplacementType)

    explicit ExpandableLabel(QWidget *parent = nullptr);
    ~ExpandableLabel() override;

    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    ExpandableLabelDelegate *delegate() const;
    void setDelegate(ExpandableLabelDelegate *delegate);

    bool collapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    bool shouldExpand() const { return shouldExpand_; }
    void setShouldExpand(bool on);
    bool shouldCollapse() const { return shouldCollapse_; }
    void setShouldCollapse(bool on);

    // The link is required: an empty one is ignored.
    const AttributedString &collapsedAttributedLink() const { return collapsedAttributedLink_; }
    void setCollapsedAttributedLink(const AttributedString &link);
    const std::optional<AttributedString> &expandedAttributedLink() const { return expandedAttributedLink_; }
    void setExpandedAttributedLink(const std::optional<AttributedString> &link) { expandedAttributedLink_ = link; }
    const std::optional<AttributedString> &ellipsis() const { return ellipsis_; }
    void setEllipsis(const std::optional<AttributedString> &ellipsis);
    // The less link with the given attributes; with an alignment it goes on a line of its own.
    void setLessLinkWith(const QString &lessLink, const QTextCharFormat &attributes,
                         std::optional<Qt::Alignment> position = std::nullopt);

    // A widget laid out again when the form changes (the holder of the label).
    QWidget *animationView() const { return animationView_; }
    void setAnimationView(QWidget *view) { animationView_ = view; }

    TextReplacementType textReplacementType() const { return textReplacementType_; }
    void setTextReplacementType(TextReplacementType type) { textReplacementType_ = type; }

    // Lines of the collapsed form (0: the whole text).
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    int collapsedNumberOfLines() const { return collapsedNumberOfLines_; }

    // The form shown now, link included.
    QString text() const;
    void setText(const QString &text);
    const std::optional<AttributedString> &attributedText() const { return shown_; }
    void setAttributedText(const std::optional<AttributedString> &text);

    const std::optional<AttributedString> &collapsedText() const { return collapsedText_; }
    const std::optional<AttributedString> &expandedText() const { return expandedText_; }
    const std::optional<Range> &collapsedLinkTextRange() const { return collapsedLinkTextRange_; }
    const std::optional<Range> &expandedLinkTextRange() const { return expandedLinkTextRange_; }
    std::optional<Qt::Alignment> expandedLinkPosition() const { return expandedLinkPosition_; }
    bool linkHighlighted() const { return linkHighlighted_; }

    Qt::Alignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(Qt::Alignment alignment);

    // The number of lines drawn now, and where a character range is drawn.
    int visibleLineCount() const;
    QRectF rectForRange(const Range &range) const;
    // The character under a point of the label, if any.
    std::optional<int> characterIndex(const QPointF &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a tap on the link does; false when the label went while its delegate was told.
    bool expand();
    void collapse();
    void placeToggle();
    void toggleActivated();
    void commonInit();
    void applyCollapsedState();
    QFont labelFont() const { return font(); }
    std::optional<AttributedString> getCollapsedText(const std::optional<AttributedString> &text,
                                                     const AttributedString &link);
    std::optional<AttributedString> getExpandedText(const std::optional<AttributedString> &text,
                                                    const std::optional<AttributedString> &link);
    bool textWillBeTruncated(const AttributedString &text) const;
    int findLineWithWords(const AttributedString &text, const QList<std::pair<int, int>> &lines, int last) const;
    std::optional<AttributedString> textReplaceWordWithLink(const AttributedString &line,
                                                            const AttributedString &link) const;
    AttributedString textReplaceWithLink(const AttributedString &line, const AttributedString &link) const;
    AttributedString tailWith(const AttributedString &link) const;
    bool fitsOnOneLine(const AttributedString &candidate) const;
    QList<std::pair<int, int>> linesOf(const AttributedString &text) const;
    std::unique_ptr<platform::AttributedTextLayout> shownLayout(int width) const;
    bool touchInRange(const QPointF &point, const std::optional<Range> &range) const;

    ExpandableLabelDelegate *delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    bool collapsed_ = true;
    bool shouldExpand_ = true;
    bool shouldCollapse_ = false;
    AttributedString collapsedAttributedLink_;
    std::optional<AttributedString> expandedAttributedLink_;
    std::optional<AttributedString> ellipsis_;
    QPointer<QWidget> animationView_;
    TextReplacementType textReplacementType_ = TextReplacementType::word;
    std::optional<AttributedString> collapsedText_;
    bool linkHighlighted_ = false;
    int collapsedNumberOfLines_ = 0;
    std::optional<Qt::Alignment> expandedLinkPosition_;
    std::optional<Range> collapsedLinkTextRange_;
    std::optional<Range> expandedLinkTextRange_;
    std::optional<AttributedString> expandedText_;

    // The label's own text and line limit.
    std::optional<AttributedString> shown_;
    int numberOfLines_ = 1;
    Qt::Alignment textAlignment_ = Qt::AlignLeft;
    ReadMoreToggle *toggle_ = nullptr;
};
