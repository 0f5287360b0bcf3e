#pragma once

#include <QLayout>
#include <QList>

namespace platform {

// Items placed left to right and wrapped onto new lines, each line left aligned (chips of
// a multi-value field). Hidden widgets take no room. Height follows width.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;

    void setHorizontalSpacing(int s) { hSpace_ = s, invalidate(); }
    void setVerticalSpacing(int s) { vSpace_ = s, invalidate(); }
    int horizontalSpacing() const { return hSpace_; }
    int verticalSpacing() const { return vSpace_; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int doLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> items_;
    int hSpace_;
    int vSpace_;
};

} // namespace platform
