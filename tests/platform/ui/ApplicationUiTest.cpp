#include <QSignalSpy>
#include <QTest>

#include "ScreenRecorder.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

using namespace platform;

namespace {
struct RecordingDelegate : ApplicationDelegate {
    QStringList calls;
    Window *win = nullptr;
    Window *window() const override { return win; }
    bool didFinishLaunching(Application &) override
    {
        calls.append(u"launch"_qs);
        return true;
    }
    void didBecomeActive(Application &) override { calls.append(u"active"_qs); }
    void willTerminate(Application &) override { calls.append(u"terminate"_qs); }
    bool openUrl(Application &, const QUrl &url) override
    {
        calls.append(u"open "_qs + url.toString());
        return true;
    }
    void didReceiveRemoteNotification(Application &, const Json &payload) override
    {
        calls.append(u"push "_qs + payload[u"issueKey"_qs].stringValue());
    }
};
} // namespace

TEST(ApplicationTest, TellsTheDelegateItsMomentsInOrder)
{
    RecordingDelegate delegate;
    Application app(&delegate);
    EXPECT_EQ(Application::instance(), &app);
    QSignalSpy launched(&app, &Application::launched);
    app.start({QUrl(u"kelvaron://open?issueKey=SD-1"_qs)});
    EXPECT_TRUE(delegate.calls.isEmpty()) << "the launch waits for the event loop";
    ASSERT_TRUE(launched.wait(2000));
    Json payload = Json::object();
    payload.set(u"issueKey"_qs, u"SD-2"_qs);
    app.receiveRemoteNotification(payload);
    app.terminate();
    app.terminate();
    EXPECT_EQ(delegate.calls, (QStringList{u"launch"_qs, u"active"_qs, u"open kelvaron://open?issueKey=SD-1"_qs,
                                           u"push SD-2"_qs, u"terminate"_qs}));
}

TEST(ApplicationTest, KeepsTheIconBadge)
{
    Application app;
    QSignalSpy changed(&app, &Application::iconBadgeNumberChanged);
    app.setIconBadgeNumber(2);
    app.setIconBadgeNumber(2);
    app.setIconBadgeNumber(-1);
    EXPECT_EQ(app.iconBadgeNumber(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST(ApplicationTest, TheWindowIsTheDelegatesElseTheKeyWindow)
{
    Animations::setEnabled(false);
    RecordingDelegate delegate;
    Application app(&delegate);
    Window shown;
    shown.show();
    EXPECT_EQ(app.window(), &shown);
    Window own;
    delegate.win = &own;
    EXPECT_EQ(app.window(), &own);
}

TEST(DeviceTest, IdiomComesFromTheSettingThenTheWindowWidth)
{
    TestServices services;
    struct Case {
        QString setting;
        int width;
        Device::Idiom expected;
    };
    const QList<Case> cases = {
        {u"tablet"_qs, 390, Device::Idiom::Tablet},
        {u"phone"_qs, 1200, Device::Idiom::Phone},
        {QString(), 390, Device::Idiom::Phone},
        {QString(), 1024, Device::Idiom::Tablet},
        {u"watch"_qs, 390, Device::Idiom::Phone},
    };
    Window window;
    window.show();
    for (const Case &c : cases) {
        if (c.setting.isNull())
            services.settings().reset(u"idiom"_qs);
        else
            services.settings().set(u"idiom"_qs, c.setting);
        window.resize(c.width, 800);
        EXPECT_EQ(Device::idiom(), c.expected) << c.setting.toStdString() << " " << c.width;
    }
    Device::setIdiomOverride(Device::Idiom::Tablet);
    services.settings().set(u"idiom"_qs, u"phone"_qs);
    EXPECT_EQ(Device::idiom(), Device::Idiom::Tablet) << "a test's choice wins";
    Device::setIdiomOverride(std::nullopt);
}

TEST(WindowTest, OpensAtPhoneSizeAndSwapsItsRoot)
{
    Animations::setEnabled(false);
    Window window;
    EXPECT_EQ(window.size(), QSize(Window::defaultWidth, Window::defaultHeight));
    QStringList log;
    window.setRootViewController(new RecordingScreen(u"first"_qs, &log));
    window.show();
    QSignalSpy changed(&window, &Window::rootViewControllerChanged);
    window.setRootViewController(new RecordingScreen(u"second"_qs, &log));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(log, (QStringList{u"first.didLoad"_qs, u"first.willAppear"_qs, u"first.didAppear"_qs,
                                u"second.didLoad"_qs, u"first.willDisappear"_qs, u"second.willAppear"_qs,
                                u"first.didDisappear"_qs, u"second.didAppear"_qs}));
    window.resize(800, 600);
    EXPECT_EQ(window.rootViewController()->view()->size(), QSize(800, 600)) << "the root follows the window";
    log.clear();
    window.hide();
    EXPECT_EQ(log, (QStringList{u"second.willDisappear"_qs, u"second.didDisappear"_qs}));
}
