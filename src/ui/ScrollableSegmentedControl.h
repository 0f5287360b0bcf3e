#pragma once

#include "ui/BaseSegmentCollectionViewCell.h"
#include "ui/ScrollableSegmentedControlSegmentStyle.h"
#include "ui/SegmentData.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTextCharFormat>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

// A row of mutually exclusive choices that scrolls sideways when they do not fit. Each
// segment shows text, an image, or both, in one of four styles; the selected one can
// carry an underline; titles take per-state looks like a platform segmented control.
// valueChanged() follows every change of the selected index, by a tap or by code.
// From the keyboard the segments are one Tab stop, the selected one (the first while none
// is): Left and Right choose the neighbour, as a tab bar's arrows do, and Space or Return
// chooses the focused one. A screen reader meets each as a tab named by its title.
class ScrollableSegmentedControl : public QWidget {
    Q_OBJECT
public:
    // The control states whose title attributes apply (the others are kept, unused).
    static constexpr uint stateNormal = 0;
    static constexpr uint stateHighlighted = 1;
    static constexpr uint stateSelected = 4;

    explicit ScrollableSegmentedControl(QWidget *parent = nullptr);
    ~ScrollableSegmentedControl() override;

    ScrollableSegmentedControlSegmentStyle segmentStyle() const { return segmentStyle_; }
    void setSegmentStyle(ScrollableSegmentedControlSegmentStyle style);
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &c);
    std::optional<QColor> segmentContentColor() const { return segmentContentColor_; }
    void setSegmentContentColor(const std::optional<QColor> &c);
    std::optional<QColor> selectedSegmentContentColor() const { return selectedSegmentContentColor_; }
    void setSelectedSegmentContentColor(const std::optional<QColor> &c);
    qreal underlineHeight() const { return underlineHeight_; }
    void setUnderlineHeight(qreal h);
    bool fixedSegmentWidth() const { return fixedSegmentWidth_; }
    void setFixedSegmentWidth(bool on);
    bool underlineSelected() const { return underlineSelected_; }
    void setUnderlineSelected(bool on) { underlineSelected_ = on; }
    QColor underlineUnselectedColor() const { return underlineUnselectedColor_; }
    void setUnderlineUnselectedColor(const QColor &c) { underlineUnselectedColor_ = c; }

    // Attributes of a title per control state; none removes the state's attributes.
    void setTitleTextAttributes(const std::optional<QTextCharFormat> &attributes, uint state);
    std::optional<QTextCharFormat> titleTextAttributes(uint state) const;

    // index runs from 0 to the number of segments.
    void insertSegment(const QString &title, int index);
    void insertSegment(const QImage &image, int index);
    void insertSegment(const std::optional<QString> &title, const QImage &image, int index);
    void removeSegment(int index);
    int numberOfSegments() const { return int(segmentsData_.size()); }
    std::optional<QString> titleForSegment(int index) const;

    // -1 is no selection; other values are clamped to the segments there are.
    int selectedSegmentIndex() const { return selectedSegmentIndex_; }
    void setSelectedSegmentIndex(int index);

    qreal longestTextWidth() const { return longestTextWidth_; }
    // The width every item gets with fixed widths, 0 when there is nothing to lay out.
    qreal segmentWidth() const;
    QScrollArea *collectionView() const { return collectionView_; }
    // The cell of a segment while the row is built, else null.
    BaseSegmentCollectionViewCell *cellForSegment(int index) const;
    // The sideways scroll position of the row.
    int contentOffset() const;

    QSize sizeHint() const override;

signals:
    void valueChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void configure();
    void configureSegmentSize();
    void updateLongestTextWidth(const QString &title);
    qreal measure(const QString &title) const;
    void rebuildAttributedTitles(SegmentData &segment) const;
    const SegmentData &segmentData(int index) const;
    void refresh();
    void reloadData();
    BaseSegmentCollectionViewCell *makeCell() const;
    enum class ScrollTo { None, Left, Right };
    void selectItem(int index, ScrollTo scroll);
    void scrollToShow(int index);
    void rove();

    QScrollArea *collectionView_ = nullptr;
    QWidget *row_ = nullptr;
    QList<QPointer<BaseSegmentCollectionViewCell>> cells_;
    std::vector<SegmentData> segmentsData_;
    qreal longestTextWidth_ = 10;
    bool fixedSegmentWidth_ = true;
    ScrollableSegmentedControlSegmentStyle segmentStyle_ = ScrollableSegmentedControlSegmentStyle::textOnly;
    std::optional<QColor> segmentContentColor_;
    qreal underlineHeight_ = 4;
    std::optional<QColor> selectedSegmentContentColor_;
    std::optional<QTextCharFormat> normalAttributes_;
    std::optional<QTextCharFormat> highlightedAttributes_;
    std::optional<QTextCharFormat> selectedAttributes_;
    QMap<uint, QTextCharFormat> titleAttributes_;
    int selectedSegmentIndex_ = -1;
    bool underlineSelected_ = false;
    QColor underlineUnselectedColor_ = Qt::transparent;
    QColor tint_;
    qreal itemWidth_ = 0;
};
