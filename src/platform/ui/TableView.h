#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>

#include <map>
#include <optional>
#include <set>
#include <vector>

class QVariantAnimation;

namespace platform {

// A sectioned list of widgets of differing heights, in the manner of a phone's table
// view: a data source says how many rows there are and builds a widget per row; a
// delegate gives heights, section headers and footers and hears about display and
// selection.
//
// Only the rows on screen (and a small margin) exist as widgets. A row that scrolls away
// goes back to a pool when it carries a reuse identifier (setReuseIdentifier, or a
// TableViewCell's own), where dequeueReusableCell() finds it again; other widgets are
// deleted. Rows whose height is automatic count with estimatedRowHeight() until they are
// first built and measured, and the rows on screen stay put while estimates above them
// turn into measured heights.
//
// Selection follows the phone's sequence. Single selection: a tap asks willSelectRow
// (which may answer another row, or none to cancel), then deselects the previously
// selected row (willDeselectRow / didDeselectRow) and reports didSelectRow; tapping the
// selected row again reports willSelectRow and didSelectRow once more, without a
// deselection. Multiple selection: a tap on an unselected row selects it, a tap on a
// selected row deselects it (willDeselectRow / didDeselectRow). selectRow() and
// deselectRow() change the selection without telling the delegate.
class TableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int automaticDimension = TableViewDelegate::automaticDimension;
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    // Neither is owned; both must outlive the table or be unset first.
    void setDataSource(TableViewDataSource *source);
    TableViewDataSource *dataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate *delegate);
    TableViewDelegate *delegate() const { return delegate_; }

    void reloadData();
    void reloadRows(const QList<IndexPath> &rows);
    // The data source already answers the new counts when these are called.
    void insertRows(const QList<IndexPath> &rows);
    void deleteRows(const QList<IndexPath> &rows);
    // Measures the rows that exist again, keeping their widgets, after something inside
    // them changed their height (a text that was cut and now shows whole).
    void updateRowHeights();

    int numberOfSections() const { return int(rowCounts_.size()); }
    int numberOfRows(int section) const;
    int totalRows() const;
    bool isValid(const IndexPath &p) const;

    QWidget *dequeueReusableCell(const QString &identifier);
    static void setReuseIdentifier(QWidget *cell, const QString &identifier);
    static QString reuseIdentifier(const QWidget *cell);

    // The widget of a row while it exists (on screen or in the margin), else null.
    QWidget *cellForRow(const IndexPath &p) const;
    std::optional<IndexPath> indexPathForCell(const QWidget *cell) const;
    // What a tap on the row does (its cell's Enter or Space, a screen reader's press).
    void activateRow(const IndexPath &p);
    // The row at a point of the viewport.
    std::optional<IndexPath> indexPathForRow(const QPoint &viewportPoint) const;
    QList<QWidget *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // The row's rectangle in content coordinates (0 is the top of the table header).
    QRect rectForRow(const IndexPath &p) const;
    // How many row widgets exist right now.
    int liveCellCount() const;

    void scrollToRow(const IndexPath &p, ScrollPosition position, bool animated = false);
    int contentOffset() const;
    void setContentOffset(int y, bool animated = false);
    int contentHeight() const;

    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsMultipleSelection(bool on);
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    QList<IndexPath> indexPathsForSelectedRows() const;
    bool isRowSelected(const IndexPath &p) const { return selected_.count(p) > 0; }
    void selectRow(const std::optional<IndexPath> &p, bool animated = false,
                   ScrollPosition position = ScrollPosition::None);
    void deselectRow(const IndexPath &p, bool animated = false);

    // Owned by the table; a replaced view is hidden, not deleted, so it can be set again.
    void setTableHeaderView(QWidget *view);
    QWidget *tableHeaderView() const { return tableHeader_; }
    void setTableFooterView(QWidget *view);
    QWidget *tableFooterView() const { return tableFooter_; }
    // Fills the viewport behind the rows (an empty-state page, for instance).
    void setBackgroundView(QWidget *view);
    QWidget *backgroundView() const { return background_; }

    void setEstimatedRowHeight(int h);
    int estimatedRowHeight() const { return estimatedRowHeight_; }
    void setSeparatorStyle(SeparatorStyle s);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorColor(const QColor &c) { separatorColor_ = c, viewport()->update(); }
    void setSeparatorInset(int left) { separatorInset_ = left, viewport()->update(); }

signals:
    void contentOffsetChanged(int y);
    // After every reload, insertion and deletion.
    void rowsChanged();
    void rowWillDisplay(const platform::IndexPath &indexPath);

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    enum class Kind : quint8 { TableHeader, SectionHeader, Row, SectionFooter, TableFooter };
    struct Item {
        Kind kind;
        int section;
        int row;
        int height;
        bool fixed;
        bool measured;
    };

    void rebuildItems();
    void recomputeOffsets();
    int itemIndex(const IndexPath &p) const;
    int sectionHeaderIndex(int section) const { return sectionStart_.at(size_t(section)); }
    int separatorHeight(const Item &it) const;
    int measure(QWidget *w, const Item &it) const;
    void rangeFor(int y0, int y1, int &first, int &last) const;
    bool intersects(int i, int y0, int y1) const;
    QWidget *materialise(int i);
    void recycle(int i);
    void recycleAll();
    void layoutPass();
    void placeWidgets();
    void updateScrollRange();
    void setScrollValue(int y);
    void applyMapping(const std::vector<std::vector<int>> &oldToNew, const std::vector<int> &newCounts);
    bool countsMatch(const std::vector<int> &expected);
    void handleTap(const IndexPath &p);
    void setCellSelected(const IndexPath &p, bool on, bool animated);
    void setCellHighlighted(const IndexPath &p, bool on);
    QWidget *defaultSectionTitle(const QString &title, bool header) const;

    TableViewDataSource *dataSource_ = nullptr;
    TableViewDelegate *delegate_ = nullptr;
    std::vector<int> rowCounts_;
    std::vector<Item> items_;
    std::vector<int> offsets_;
    std::vector<int> sectionStart_;
    // Item index -> its widget; a null entry marks a header or footer that has none.
    std::map<int, QPointer<QWidget>> live_;
    // Where placeWidgets() last put each row widget (its separator included), and at which
    // scroll value and width: what the viewport must draw again is what changed since.
    QHash<const QWidget *, QRect> placed_;
    int placedAt_ = -1;
    int placedWidth_ = -1;
    QHash<QString, QList<QPointer<QWidget>>> pool_;
    std::set<IndexPath> selected_;
    QPointer<QWidget> tableHeader_;
    QPointer<QWidget> tableFooter_;
    QPointer<QWidget> background_;
    std::optional<IndexPath> pressed_;
    QPoint pressPos_;
    QVariantAnimation *scrollAnimation_ = nullptr;
    int estimatedRowHeight_ = 44;
    int lastWidth_ = -1;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    QColor separatorColor_;   // none set: the named "SeparatorColor"
    int separatorInset_ = 16;
    bool allowsSelection_ = true;
    bool allowsMultiple_ = false;
    bool inLayout_ = false;
    bool relayoutRequested_ = false;
    int layoutDepth_ = 0;
};

} // namespace platform
