#pragma once

#include "ui/SwipeableCellState.h"

class SwipeableTableViewCell;

// What the owner of swipeable cells hears and decides. The defaults let every cell swipe
// and keep at most one cell open.
class SwipeableTableViewCellDelegate {
public:
    virtual ~SwipeableTableViewCellDelegate() = default;

    // The state a cell is about to reach: the target of a released drag, swiped after a
    // programmatic open, closed after a hide.
    virtual void swipeableCell(SwipeableTableViewCell *cell, SwipeableCellState isScrollingTo)
    {
        (void)cell, (void)isScrollingTo;
    }
    // False holds the cell closed.
    virtual bool swipeableCellShouldSwipe(SwipeableTableViewCell *cell) { return (void)cell, true; }
    // True lets the other cells stay open when one opens.
    virtual bool allowsMultipleSwipedCells() const { return false; }
    // After the content has come to rest following a release or a programmatic move.
    virtual void swipeableCellDidEndScrolling(SwipeableTableViewCell *cell) { (void)cell; }
};
