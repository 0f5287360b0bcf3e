#pragma once

#include "platform/ui/IndexPath.h"

#include <QString>

class QWidget;

namespace platform {

class TableView;

// What a TableView shows. cellForRow() answers a widget for one row (ideally one taken
// from TableView::dequeueReusableCell); the table owns it from then on.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *table) { return (void)table, 1; }
    virtual int numberOfRows(TableView *table, int section) = 0;
    virtual QWidget *cellForRow(TableView *table, const IndexPath &indexPath) = 0;
    // A plain text header or footer, used when the delegate gives no view.
    virtual QString titleForHeader(TableView *table, int section) { return (void)table, (void)section, QString(); }
    virtual QString titleForFooter(TableView *table, int section) { return (void)table, (void)section, QString(); }
};

} // namespace platform
