#pragma once

#include "platform/ui/WebView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <functional>

// Drives an in-app web page as a user does, headless: the engine without sandbox or GPU,
// waits that keep its message pump running, and clicks where the user sees an element.
namespace webpagedriver {

// The web engine runs headless here: no sandbox (tests may run as root) and no GPU.
inline void prepareHeadlessWebEngine()
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update --no-first-run");
}

// Blocks for the next event round after round: sleeping between rounds slows the web
// engine's message pump to seconds per page.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The page's answer to a script of the app's (it runs with the page's own scripts off too);
// invalid when none came in time.
inline QVariant evaluate(platform::WebView *web, const QString &script, int timeoutMs = 10000)
{
    QVariant result;
    bool done = false;
    QObject context;
    web->runJavaScript(script, &context, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    waitUntil([&] { return done; }, timeoutMs);
    return result;
}

// A mouse click on the middle of the element the expression names, as the page lays it out.
inline void click(platform::WebView *web, const QString &element)
{
    const QJsonObject box = QJsonDocument::fromJson(
        evaluate(web, QStringLiteral("(function(){var e=%1;return e?JSON.stringify(e.getBoundingClientRect()):'{}';})()")
                          .arg(element))
            .toString().toUtf8()).object();
    const QPoint centre(int(box.value(QStringLiteral("x")).toDouble() + box.value(QStringLiteral("width")).toDouble() / 2),
                        int(box.value(QStringLiteral("y")).toDouble() + box.value(QStringLiteral("height")).toDouble() / 2));
    QWidget *target = web->engineView()->focusProxy() ? web->engineView()->focusProxy() : web->engineView();
    QTest::mouseClick(target, Qt::LeftButton, {}, centre);
}

} // namespace webpagedriver
