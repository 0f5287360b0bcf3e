#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/datafeed/NFeedLoadingLook.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"

#include <QList>
#include <QPointer>

#include <memory>

class QVBoxLayout;

namespace platform {
class ActivityIndicator;
}

// The row of a several-column data-feed field while it is on screen: the field's title
// over the rows of its column pickers, stacked in column order. The accessory shows only
// while the options load, as the spinner.
class NFeedMultiColumnsSingleSelectWidget : public FieldWidgetOf<NFeedMultiColumnsSingleSelectView> {
    Q_OBJECT
public:
    explicit NFeedMultiColumnsSingleSelectWidget(NFeedMultiColumnsSingleSelectView *record, QWidget *parent = nullptr);
    ~NFeedMultiColumnsSingleSelectWidget() override;

    // The rows of the columns, column 0 first.
    QList<QWidget *> columnRows() const;
    platform::ActivityIndicator *loadingIndicator() const { return loadingLook_->indicator(); }

protected:
    void showValue() override;

private:
    void buildColumns();

    QWidget *stackView_;
    QVBoxLayout *stack_;
    QList<QPointer<QWidget>> rows_;
    std::unique_ptr<NFeedLoadingLook> loadingLook_;
};
