#pragma once

#include "platform/ui/AttributedString.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

// The common part of a segment's cell: highlight and selection states, the content
// colours, the titles per state and the optional underline along the bottom edge.
class BaseSegmentCollectionViewCell : public QWidget {
    Q_OBJECT
    // Read by a screen reader as the tab's selected state.
    Q_PROPERTY(bool selected READ isSelected)
public:
    static constexpr int underlineTag = 999;
    static QFont segmentDefaultFont();
    static QColor segmentDefaultColor();
    // The image painted in one colour, keeping its shape.
    static QPixmap tinted(const QImage &image, const QColor &color);

    explicit BaseSegmentCollectionViewCell(QWidget *parent = nullptr);

    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setSelected(bool on);
    virtual void setHighlighted(bool on);

    void setTintColor(const QColor &c);
    QColor tintColor() const { return tint_; }
    void setUnderlineHeight(qreal h);
    qreal underlineHeight() const { return underlineHeight_; }
    void setShowUnderline(bool on);
    bool showUnderline() const { return showUnderline_; }
    QWidget *underlineView() const { return underlineView_; }
    void setUnderlineUnselectedColor(const QColor &c);
    virtual void setContentColor(const std::optional<QColor> &c);
    virtual void setSelectedContentColor(const std::optional<QColor> &c);
    std::optional<QColor> contentColor() const { return contentColor_; }
    std::optional<QColor> selectedContentColor() const { return selectedContentColor_; }

    void setAttributedTitles(std::optional<platform::AttributedString> normal,
                             std::optional<platform::AttributedString> highlighted,
                             std::optional<platform::AttributedString> selected);
    virtual void setTitle(const QString &title) { (void)title; }
    virtual void setImage(const QImage &image) { (void)image; }

signals:
    void tapped();

protected:
    virtual void applyState() {}
    // The title rules of the cells with a label: the state's own title when there is
    // one, else the plain title in the state's content colour.
    void applyTitle(QLabel *label, const QString &title) const;
    // The image in the selected content colour while highlighted or selected.
    void applyImage(QLabel *imageView, const QImage &image) const;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // The focused segment shows as a pressed one does.
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

    std::optional<platform::AttributedString> normalAttributedTitle_;
    std::optional<platform::AttributedString> highlightedAttributedTitle_;
    std::optional<platform::AttributedString> selectedAttributedTitle_;
    std::optional<QColor> contentColor_;
    std::optional<QColor> selectedContentColor_;

private:
    void configureUnderline();

    QPointer<QWidget> underlineView_;
    qreal underlineHeight_ = 4;
    QColor underlineUnselectedColor_ = Qt::transparent;
    QColor tint_;
    bool showUnderline_ = false;
    bool selected_ = false;
    bool highlighted_ = false;
};
