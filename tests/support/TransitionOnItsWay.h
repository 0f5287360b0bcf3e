#pragma once

#include "details/Comment.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "session/RequestWrites.h"
#include "FakeSite.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <string>

// A real change on its way to the site, as a user starts it: a transition of DESK-1 with its
// comment, sent from the transition screen pushed on navigation, which is left at once; the
// site holds its answer until release().
class TransitionOnItsWay {
public:
    static constexpr const char *kPath = "/rest/servicedeskapi/request/DESK-1/transition/";

    explicit TransitionOnItsWay(testsite::FakeSite &site) : site_(site) {}

    bool start(platform::NavigationController *navigation)
    {
        if (!navigation)
            return false;
        site_.hold("POST", kPath);
        auto *screen = new Comment;
        screen->issueId = QStringLiteral("DESK-1");
        DefaultDataHolder transition;
        transition.id = QStringLiteral("31");
        transition.name = QStringLiteral("Resolve");
        screen->transitionName = transition;
        navigation->pushViewController(screen, false);
        QPointer<Comment> shown(screen);
        if (!QTest::qWaitFor([&] { return shown && shown->isViewLoaded() && shown->barButton(); }, 5000))
            return false;
        screen->textView()->setPlainText(QStringLiteral("Fixed by the vendor"));
        screen->barButton()->trigger();
        if (!QTest::qWaitFor([&] { return site_.heldAnswers("POST", kPath) == 1; }, 5000))
            return false;
        navigation->popViewController(false);
        return QTest::qWaitFor([&] { return shown.isNull(); }, 5000);
    }

    // The site answers; true once the write has ended.
    bool release()
    {
        site_.release("POST", kPath);
        return QTest::qWaitFor([] { return RequestWrites::session() && RequestWrites::session()->running() == 0; }, 10000);
    }

    std::size_t received() const { return site_.requestsTo(kPath).size(); }

private:
    testsite::FakeSite &site_;
};
