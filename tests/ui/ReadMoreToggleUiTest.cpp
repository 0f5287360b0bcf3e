#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/ScriptTexts.h"
#include "platform/ui/Fonts.h"
#include "ui/ExpandableLabel.h"
#include "ui/ReadMoreTextView.h"

using platform::Fonts;

namespace {

// Where the toggle's words are drawn (its own colour), one box per line they take.
QList<QRect> readMoreToggleDrawnLines(QWidget &window)
{
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shot.devicePixelRatio();
    QList<QRect> lines;
    bool inLine = false;
    for (int y = 0; y < shot.height(); ++y) {
        QRect row;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                row = row.united(QRect(x, y, 1, 1));
        }
        if (row.isNull()) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.append(row);
        else
            lines.last() = lines.last().united(row);
        inLine = true;
    }
    for (QRect &line : lines)
        line = QRect(QPoint(int(line.left() / scale), int(line.top() / scale)),
                     QPoint(int(line.right() / scale), int(line.bottom() / scale)));
    return lines;
}

// The drawn pixel of the toggle nearest to the middle of a line's box: a point on its words.
QPoint readMoreToggleOnWords(QWidget &window, const QRect &line)
{
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shot.devicePixelRatio();
    QPoint best = line.center();
    int distance = std::numeric_limits<int>::max();
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x) {
            const QColor c = shot.pixelColor(int(x * scale), int(y * scale));
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90 && (QPoint(x, y) - line.center()).manhattanLength() < distance) {
                distance = (QPoint(x, y) - line.center()).manhattanLength();
                best = QPoint(x, y);
            }
        }
    return best;
}

// A tap where the user puts a finger on the window: whatever lies there takes it.
void readMoreToggleTap(QWidget &window, const QPoint &at)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// A "Read less" whose words wrap onto two lines, in the views that end an opened text with
// one, in both directions of text: a tap on its words on either line closes the text, and a
// tap beside them, on the other line's part of the box around both, does not.
TEST(ReadMoreToggleTest, WordsThatWrapTakeATapOnEitherLineAndNoneBesideThem)
{
    Fonts::overrideSystemFonts();
    const QFont font = Fonts::systemFont(14);
    // Grows the text a word at a time until its toggle wraps.
    const auto wrapping = [](const QString &words, const std::function<bool(const QString &)> &wraps) {
        const QStringList each = words.split(u' ', Qt::SkipEmptyParts);
        QString text;
        for (int i = 0; i < 400; ++i) {
            text += each.at(i % each.size()) + u' ';
            if (wraps(text))
                break;
        }
        return text;
    };
    const auto walk = [&](const QString &words, int width, bool expandable) {
        QWidget window;
        window.resize(width, 400);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        ReadMoreTextView *view = nullptr;
        ExpandableLabel *label = nullptr;
        if (expandable) {
            label = new ExpandableLabel(&window);
            label->setFont(font);
            label->setNumberOfLines(2);
            label->setCollapsedAttributedLink(scriptTextToggle(u"Read more"_qs, font));
            label->setExpandedAttributedLink(scriptTextToggle(u"Read less"_qs, font));
            label->setShouldCollapse(true);
            column->addWidget(label);
        } else {
            view = new ReadMoreTextView(&window);
            view->setTextFont(font);
            view->setTextContainerInset({});
            view->setLineFragmentPadding(0);
            view->setMaximumNumberOfLines(2);
            view->setAttributedReadMoreText(scriptTextToggle(u"... Read more"_qs, font));
            view->setAttributedReadLessText(scriptTextToggle(u" Read less"_qs, font));
            view->setOnSizeChange([](ReadMoreTextView *v) { v->resize(v->width(), v->intrinsicHeight()); });
            column->addWidget(view);
        }
        column->addStretch(1);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto openOn = [&](const QString &text) {
            if (label) {
                label->resize(width, label->height());
                label->setCollapsed(false);
                label->setText(text);
                column->activate();
            } else {
                view->setShouldTrim(false);
                view->setText(text);
                view->setNeedsUpdateTrim();
                view->resize(width, 40);
                view->layoutIfNeeded();
            }
            QCoreApplication::processEvents();
        };
        const auto isOpen = [&] { return label ? !label->collapsed() : !view->shouldTrim(); };
        const QString text = wrapping(words, [&](const QString &t) {
            openOn(t);
            // Where the view says its words are, to find the text; the pixels decide below.
            if (view)
                return view->shownToggleLines().size() == 2;
            const auto range = label->expandedLinkTextRange();
            return range && label->rectForRange(*range).height() > 1.5 * QFontMetricsF(font).lineSpacing();
        });
        openOn(text);
        const QList<QRect> lines = readMoreToggleDrawnLines(window);
        ASSERT_EQ(lines.size(), 2) << "the toggle's words wrap";
        ASSERT_FALSE(lines[0].intersects(QRect(lines[1].left(), lines[0].top(), lines[1].width(), lines[0].height())))
            << "the two parts stand apart, so the box around both holds other text";

        for (int line = 0; line < 2; ++line) {
            SCOPED_TRACE("on the words of line " + std::to_string(line + 1));
            openOn(text);
            readMoreToggleTap(window, readMoreToggleOnWords(window, lines[line]));
            EXPECT_FALSE(isOpen()) << "a tap on the words closes the text";
        }
        for (int line = 0; line < 2; ++line) {
            SCOPED_TRACE("beside the words on line " + std::to_string(line + 1));
            openOn(text);
            const QRect other = lines[1 - line];
            readMoreToggleTap(window, QPoint(other.center().x(), lines[line].center().y()));
            EXPECT_TRUE(isOpen()) << "a tap beside the words leaves the text open";
        }
    };
    const struct {
        const char *what;
        QString words;
    } texts[] = {
        {"Latin", u"Ask for a new laptop or a second screen. "_qs},
        {"Hebrew", u"\u05D1\u05E7\u05E9\u05D4 \u05DC\u05DE\u05D7\u05E9\u05D1 \u05E0\u05D9\u05D9\u05D3 "_qs},
    };
    for (const bool expandable : {false, true})
        for (const int width : {358, 728})
            for (const auto &c : texts) {
                SCOPED_TRACE(std::string(expandable ? "expandable label" : "read-more view") + ", " + c.what + " at "
                             + std::to_string(width));
                walk(c.words, width, expandable);
            }
}

} // namespace
