#pragma once

#include <QString>

// Whether a swipeable cell shows its content (closed) or has slid it aside to uncover its
// actions (swiped).
enum class SwipeableCellState { closed = 0, swiped = 1 };

inline QString swipeableCellStateName(SwipeableCellState s)
{
    return s == SwipeableCellState::swiped ? QStringLiteral("swiped") : QStringLiteral("closed");
}
