#pragma once

// A screen that can open the transition comment screen over itself: it is told when the
// transition went through while the comment screen is still there, which then goes back to
// it. Every screen of the request hears the transition's end through the session's writes
// too, also after the comment screen has gone.
class TransitionCommentOpener {
public:
    virtual ~TransitionCommentOpener() = default;
    virtual void transitionPerformed() = 0;
};
