#pragma once

#include "platform/ui/TableViewCell.h"

#include <QString>
#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace platform {
class TableView;
struct IndexPath;
} // namespace platform

// The row of the data-feed option tables: one name / value pair per column of the option,
// stacked, beside the option's check mark. A value left empty shows "--"; column names
// beyond the option's values are not shown. The row is filled anew each time it is handed
// out, so a reused row shows only its new option's pairs.
class TablenFeedMainCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("tablenFeedMain"); }
    static constexpr int markSide = 30;

    explicit TablenFeedMainCell(QWidget *parent = nullptr);

    QWidget *stackViewContainer() const { return stackViewContainer_; }
    QLabel *checkBoxImage() const { return checkBoxImage_; }

    void setupCell(const QStringList &values, const QStringList &columnNames);
    void setChecked(bool checked, bool isMultiple);
    bool isChecked() const { return checked_; }
    // The pairs shown, "name: value" each, in order.
    QStringList shownPairs() const;

    // A row of table, reused when one is free, filled and marked.
    static TablenFeedMainCell *dequeue(platform::TableView *table, const QStringList &values,
                                       const QStringList &columnNames, bool checked, bool isMultiple);
    // The mark of a row of table that shows now, without reloading it.
    static void showChecked(platform::TableView *table, const platform::IndexPath &indexPath, bool checked,
                            bool isMultiple);

private:
    QWidget *stackViewContainer_;
    QVBoxLayout *stack_;
    QLabel *checkBoxImage_;
    bool checked_ = false;
};
