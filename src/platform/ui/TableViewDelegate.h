#pragma once

#include "platform/ui/IndexPath.h"

#include <optional>

class QWidget;

namespace platform {

class TableView;

// How a TableView lays out rows and reports what the user does with them. Every answer
// has a default, so a delegate overrides only what it needs.
//
// Heights: automaticDimension (the default) measures the widget (its
// height-for-width, else its size hint); any other value is used as it stands.
// Selection: willSelectRow / willDeselectRow may answer another row, or none to cancel.
class TableViewDelegate {
public:
    static constexpr int automaticDimension = -1;

    virtual ~TableViewDelegate() = default;

    virtual int heightForRow(TableView *table, const IndexPath &indexPath)
    {
        return (void)table, (void)indexPath, automaticDimension;
    }
    virtual int heightForHeader(TableView *table, int section) { return (void)table, (void)section, automaticDimension; }
    virtual int heightForFooter(TableView *table, int section) { return (void)table, (void)section, automaticDimension; }
    // A widget for the header or footer of a section, owned by the table; null for none.
    virtual QWidget *viewForHeader(TableView *table, int section) { return (void)table, (void)section, nullptr; }
    virtual QWidget *viewForFooter(TableView *table, int section) { return (void)table, (void)section, nullptr; }

    // A row is about to be shown (also when it comes back into view after scrolling).
    virtual void willDisplayCell(TableView *table, QWidget *cell, const IndexPath &indexPath)
    {
        (void)table, (void)cell, (void)indexPath;
    }
    virtual void didEndDisplayingCell(TableView *table, QWidget *cell, const IndexPath &indexPath)
    {
        (void)table, (void)cell, (void)indexPath;
    }

    virtual bool shouldHighlightRow(TableView *table, const IndexPath &indexPath)
    {
        return (void)table, (void)indexPath, true;
    }
    virtual std::optional<IndexPath> willSelectRow(TableView *table, const IndexPath &indexPath)
    {
        return (void)table, indexPath;
    }
    virtual void didSelectRow(TableView *table, const IndexPath &indexPath) { (void)table, (void)indexPath; }
    virtual std::optional<IndexPath> willDeselectRow(TableView *table, const IndexPath &indexPath)
    {
        return (void)table, indexPath;
    }
    virtual void didDeselectRow(TableView *table, const IndexPath &indexPath) { (void)table, (void)indexPath; }
};

} // namespace platform
