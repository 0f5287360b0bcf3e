#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QMenu;

namespace platform {

// A list row in the shape of a phone's table cell: built-in title, detail and image
// labels in one of three styles (created on first use, so a custom cell that lays out
// contentView() itself never gets them), an accessory at the trailing edge, and
// selected / highlighted states that TableView drives and subclasses may react to. A
// screen reader sees one list item named by the texts the row shows; a table that
// selects rows makes its rows Tab stops.
class TableViewCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected)
    Q_PROPERTY(bool highlighted READ isHighlighted)
public:
    enum class Style { Default, Value1, Subtitle };
    enum class Accessory { None, DisclosureIndicator, Checkmark };
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                           QWidget *parent = nullptr);

    Style style() const { return style_; }
    QString reuseIdentifier() const { return reuseIdentifier_; }

    // Where a subclass puts its own widgets (give it a layout of its own).
    QWidget *contentView() const { return contentView_; }
    QLabel *textLabel();
    QLabel *detailTextLabel();
    QLabel *imageView();

    void setAccessoryType(Accessory type);
    Accessory accessoryType() const { return accessoryType_; }
    // A widget of the caller's in place of the accessory type; the cell owns it.
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return accessoryView_; }

    void setSelectionStyle(SelectionStyle s) { selectionStyle_ = s, update(); }
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setBackgroundColor(const QColor &c) { background_ = c, update(); }
    QColor backgroundColor() const { return background_; }
    static QColor selectionColor();

    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setSelected(bool selected, bool animated);
    virtual void setHighlighted(bool highlighted, bool animated);
    // Called when the table hands this cell out again for another row.
    virtual void prepareForReuse();

    // What a tap on the row does, for the keyboard (Enter, Space) and a screen reader's
    // press: the table that shows the row selects it.
    void activate();
    // A tap that a child widget took for itself but hands on to the row (a copyable text's
    // short tap); a row with gestures of its own (a swipe cell) answers it as it answers a
    // tap on itself.
    virtual void tap() { activate(); }
    // The row's own actions, added to a context menu opened on the row or on a text inside
    // it (a copyable text's menu, after its Copy); a plain row has none.
    virtual void addContextActions(QMenu *menu) { Q_UNUSED(menu) }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void ensureStandardLayout();
    void updateAccessory();

    Style style_;
    QString reuseIdentifier_;
    QWidget *contentView_ = nullptr;
    QHBoxLayout *row_ = nullptr;
    QLabel *text_ = nullptr;
    QLabel *detail_ = nullptr;
    QLabel *image_ = nullptr;
    QLabel *accessoryMark_ = nullptr;
    QPointer<QWidget> accessoryView_;
    Accessory accessoryType_ = Accessory::None;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    QColor background_ = Qt::white;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace platform
