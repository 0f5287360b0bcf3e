#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/datafeed/NFeedLoadingLook.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform {
class ActivityIndicator;
}

// The row of a several-column data-feed field while it is on screen: the field's title
// over the rows of its column pickers, stacked in column order. The accessory shows only
// while the options load, as the spinner. After a failed load the row says the options
// could not be loaded and offers to ask again: its button, or a tap on the row.
class NFeedMultiColumnsSingleSelectWidget : public FieldWidgetOf<NFeedMultiColumnsSingleSelectView> {
    Q_OBJECT
public:
    explicit NFeedMultiColumnsSingleSelectWidget(NFeedMultiColumnsSingleSelectView *record, QWidget *parent = nullptr);
    ~NFeedMultiColumnsSingleSelectWidget() override;

    // The rows of the columns, column 0 first.
    QList<QWidget *> columnRows() const;
    platform::ActivityIndicator *loadingIndicator() const { return loadingLook_->indicator(); }
    // What shows after a failed load, and the button that asks again.
    QLabel *failureLabel() const { return failureLabel_; }
    QPushButton *loadAgainButton() const { return loadAgainButton_; }

protected:
    void showValue() override;
    void contentPressed() override;

private:
    void buildColumns();

    QWidget *stackView_;
    QVBoxLayout *stack_;
    QList<QPointer<QWidget>> rows_;
    QWidget *failure_;
    QLabel *failureLabel_;
    QPushButton *loadAgainButton_;
    std::unique_ptr<NFeedLoadingLook> loadingLook_;
};
