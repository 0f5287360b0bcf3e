#include "platform/ui/GlShareContext.h"
#include "platform/ui/WebView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Where the shared OpenGL context cannot be made, a page still loads and the process goes
// on; the engine is given no GPU flag by the environment here, only what the app adds.
int loadPageWithoutOpenGl()
{
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QT_QUICK_BACKEND");
    platform::GlShareContext::refuseCreation(true);
    platform::WebView view;
    if (!view.isAvailable())
        return 2;
    view.resize(320, 240);
    view.show();
    bool finished = false;
    bool ok = false;
    QObject::connect(&view, &platform::WebView::navigationFinished, &view, [&](const QUrl &, bool success) {
        finished = true;
        ok = success;
    });
    view.setHtml(QStringLiteral("<p>drawn in software</p>"), QUrl(QStringLiteral("http://127.0.0.1/")));
    QDeadlineTimer deadline(20000);
    QTimer wake;
    wake.start(10);
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!ok)
        return 3;
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--disable-gpu") ? 0 : 4;
}

} // namespace

TEST(WebViewWithoutOpenGlDeathTest, APageLoadsInSoftwareAndTheProcessGoesOn)
{
    // The engine starts once per process: the child is a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends without running static destructors: the application object is never
    // destroyed there, so the engine's threads would still be running while Qt's globals went,
    // and the heap was at times corrupted on the way out rather than in what is tested.
    EXPECT_EXIT(
        {
            const int code = loadPageWithoutOpenGl();
            std::fflush(nullptr);
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
