#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

class ActivityIndicator;
class TableView;

// Loading the next page of a list: when the last row comes into view while more pages
// exist and no load runs, the footer shows a spinner below the rows and emits
// loadMoreRequested(); the owner appends the rows and calls endLoading() (with
// setHasMore(false) after the last page).
class LoadMoreFooter : public QObject {
    Q_OBJECT
public:
    explicit LoadMoreFooter(TableView *table);

    void setHasMore(bool more) { hasMore_ = more; }
    bool hasMore() const { return hasMore_; }
    bool isLoading() const { return loading_; }
    void beginLoading();
    void endLoading();
    // As if the last row had come into view.
    void trigger();

signals:
    void loadMoreRequested();

private:
    void rowShown(int section, int row);

    QPointer<TableView> table_;
    QWidget *footer_ = nullptr;
    ActivityIndicator *spinner_ = nullptr;
    bool hasMore_ = true;
    bool loading_ = false;
};

} // namespace platform
