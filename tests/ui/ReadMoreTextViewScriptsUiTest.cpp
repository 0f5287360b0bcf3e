#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include "support/ScriptTexts.h"
#include "support/UiDriver.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "ui/ReadMoreTextView.h"

using platform::AttributedString;
using platform::Fonts;

namespace {

// The toggle's pixel nearest the middle of where it is drawn: a point on its words.
std::optional<QPoint> readMoreScriptsTogglePixel(ReadMoreTextView &view)
{
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shot.devicePixelRatio();
    QRect drawn;
    QList<QPoint> pixels;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
                pixels.append(QPoint(x, y));
                drawn = drawn.united(QRect(x, y, 1, 1));
            }
        }
    if (pixels.isEmpty())
        return std::nullopt;
    QPoint best = pixels.first();
    for (const QPoint &p : pixels)
        if ((p - drawn.center()).manhattanLength() < (best - drawn.center()).manhattanLength())
            best = p;
    return QPoint(int(best.x() / scale), int(best.y() / scale));
}

// A tap on the toggle's words, where it is drawn; false when none is drawn.
bool readMoreScriptsTapToggle(ReadMoreTextView &view)
{
    const std::optional<QPoint> at = readMoreScriptsTogglePixel(view);
    if (!at || !UiDriver::click(&view, *at))
        return false;
    QCoreApplication::processEvents();
    view.layoutIfNeeded();
    return true;
}

// A key pressed on what has the focus, and the view's layout pass it asks for.
void readMoreScriptsPressKey(ReadMoreTextView &view, Qt::Key key)
{
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : view.window(), key);
    QCoreApplication::processEvents();
    view.layoutIfNeeded();
}

// Whether the focused control shows its focus: a ring in "MainColor" around it.
bool readMoreScriptsFocusShows(ReadMoreTextView &view)
{
    QWidget *focused = QApplication::focusWidget();
    return focused && view.isAncestorOf(focused)
        && UiDriver::drawsColor(&view, focused->geometry(), platform::NamedColors::color(u"MainColor"_qs));
}

// Texts of every script a description may hold, at a phone's and a tablet's width, trimmed
// to three lines: every character of the cut text is drawn whole, the toggle is reached by
// a tap on its words and by the keyboard either way, and the view is as high as what it
// shows.
TEST(ReadMoreTextViewScriptsTest, EveryScriptIsCutBetweenWholeCharactersAndItsToggleAnswersATapAndTheKeys)
{
    Fonts::overrideSystemFonts();
    // One case's walk; a failed assertion ends only its case.
    const auto walk = [](const ScriptText &c, int width) {
        // A control before the view, where the keyboard starts.
        QWidget window;
        window.resize(width, 120);
        QPushButton before(u"Before"_qs, &window);
        before.setGeometry(0, 0, width, 30);
        ReadMoreTextView view(&window);
        view.move(0, 40);
        view.setTextFont(Fonts::systemFont(14));
        view.setTextContainerInset({});
        view.setLineFragmentPadding(0);
        view.setTextColor(Qt::black);
        view.setMaximumNumberOfLines(3);
        view.setShouldTrim(true);
        view.setAttributedReadMoreText(scriptTextToggle(u"... Read more"_qs, Fonts::systemFont(14)));
        view.setAttributedReadLessText(scriptTextToggle(u" Read less"_qs, Fonts::systemFont(14)));
        view.setOnSizeChange([](ReadMoreTextView *v) { v->resize(v->width(), v->intrinsicHeight()); });
        view.resize(width, 40);
        view.setText(c.text);
        view.setNeedsUpdateTrim();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        view.layoutIfNeeded();

        const QString shown = view.text();
        ASSERT_TRUE(shown.endsWith(u"... Read more"_qs)) << "trimmed";
        const int cut = int(shown.size()) - 13;
        EXPECT_TRUE(c.text.startsWith(shown.left(cut)));
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.text);
        graphemes.setPosition(cut);
        EXPECT_TRUE(graphemes.isAtBoundary()) << "cut inside a character at " << cut;
        EXPECT_EQ(view.visibleLineCount(), 3);
        EXPECT_EQ(view.height(), view.intrinsicHeight()) << "as high as the three lines it shows";

        ASSERT_TRUE(readMoreScriptsTapToggle(view)) << "the toggle is drawn";
        EXPECT_FALSE(view.shouldTrim()) << "a tap on Read more opens the text";
        EXPECT_EQ(view.text(), c.text + u" Read less"_qs);
        EXPECT_EQ(view.height(), view.intrinsicHeight());

        ASSERT_TRUE(readMoreScriptsTapToggle(view)) << "the read-less toggle is drawn";
        EXPECT_TRUE(view.shouldTrim()) << "a tap on Read less closes it";
        EXPECT_EQ(view.visibleLineCount(), 3);

        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before.setFocus(Qt::TabFocusReason);
        readMoreScriptsPressKey(view, Qt::Key_Tab);
        EXPECT_EQ(UiDriver::focusedButtonName(), u"Read more"_qs) << "Tab reaches the toggle, read as a button";
        EXPECT_TRUE(readMoreScriptsFocusShows(view)) << "the focused toggle shows its focus";
        readMoreScriptsPressKey(view, Qt::Key_Space);
        EXPECT_FALSE(view.shouldTrim()) << "Space on Read more opens the text";
        EXPECT_EQ(view.text(), c.text + u" Read less"_qs);
        EXPECT_EQ(view.height(), view.intrinsicHeight());
        EXPECT_EQ(UiDriver::focusedButtonName(), u"Read less"_qs) << "the focus stays on the toggle";
        readMoreScriptsPressKey(view, Qt::Key_Return);
        EXPECT_TRUE(view.shouldTrim()) << "Enter on Read less closes it";
        EXPECT_EQ(view.visibleLineCount(), 3);
        EXPECT_EQ(view.height(), view.intrinsicHeight());
        EXPECT_EQ(UiDriver::focusedButtonName(), u"Read more"_qs);
    };
    for (const int width : {358, 728}) {
        for (const ScriptText &c : scriptTexts()) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
            walk(c, width);
        }
    }
}

} // namespace
