#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QThread>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "platform/ui/FontWarmUp.h"
#include "platform/ui/Fonts.h"

using namespace platform;

// The app starts the warm-up before its application object and asks for its fonts while
// the thread may still be reading the configuration. Here the application object exists
// already and is never announced, as in a start that hands its links over and ends: the
// first font request must neither hang nor find the faces missing.
TEST(FontWarmUpTest, FontsAskedForWhileTheThreadRunsAreTheAppsFaces)
{
    FontWarmUp::start();
    FontWarmUp::start(); // once per process
    EXPECT_TRUE(FontWarmUp::started());

    ASSERT_TRUE(Fonts::hasAppFaces());
    EXPECT_TRUE(QFontDatabase::families().contains(u"Montserrat"_qs));
    const struct {
        QFont font;
        const char16_t *style;
    } cases[] = {
        {Fonts::systemFont(15), u"Regular"},
        {Fonts::boldSystemFont(24), u"Bold"},
        {Fonts::named(u"Montserrat-SemiBold"_qs, 16), u"SemiBold"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.style).toStdString());
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family(), u"Montserrat"_qs);
        EXPECT_EQ(info.styleName(), QString::fromUtf16(c.style));
    }
    // Done once: later waits, from any thread, return at once.
    FontWarmUp::wait();
    bool waited = false;
    QThread *other = QThread::create([&waited] {
        FontWarmUp::wait();
        waited = true;
    });
    other->start();
    EXPECT_TRUE(other->wait(5000));
    EXPECT_TRUE(waited);
    delete other;
}
