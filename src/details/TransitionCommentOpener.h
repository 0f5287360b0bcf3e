#pragma once

// A screen that can open the transition comment screen over itself: it is told when the
// transition went through, and the comment screen then goes back to it.
class TransitionCommentOpener {
public:
    virtual ~TransitionCommentOpener() = default;
    virtual void transitionPerformed() = 0;
};
