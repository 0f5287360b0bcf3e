#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/choice/InlineChoiceField.h"

#include <QList>

class QVBoxLayout;
class SelectTableViewCell;

// The row of a radio-button or check-box field while it is on screen: the title (with its
// required mark), the description button, every option as a row with its mark, and the
// error area; no accessory and no line. The field grows to show all its options, so the
// form scrolls and the field never does. It draws its record and hands every tap to it;
// the record outlives it when the row scrolls away.
class InlineChoiceWidget : public FieldWidgetOf<InlineChoiceField> {
    Q_OBJECT
public:
    static constexpr int markSide = 40;

    explicit InlineChoiceWidget(InlineChoiceField *record, QWidget *parent = nullptr);

    // The widget that holds the option rows.
    QWidget *tableView() const { return table_; }
    const QList<SelectTableViewCell *> &cells() const { return cells_; }
    // Whether the row's mark shows on, as drawn.
    bool markShownOn(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showValue() override;

private:
    void rebuildRows();
    void showMark(int row, bool animated);

    QWidget *table_;
    QVBoxLayout *rows_;
    QList<SelectTableViewCell *> cells_;
    QList<bool> shownOn_;
    QStringList shownLabels_;
};
