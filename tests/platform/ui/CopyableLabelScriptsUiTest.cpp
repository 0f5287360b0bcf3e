#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "support/ScriptLabels.h"
#include "support/ScriptTexts.h"
#include "support/TestServices.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PaddingLabel.h"
#include "platform/ui/SRCopyableLabel.h"

using namespace platform;

namespace {

// Texts of every script in the copyable label and the inset label, at a phone's and a
// tablet's width, wrapping in a column (as high as their lines) and on one line of that
// width, and the copyable label on the two lines a list row gives a title: every character
// drawn is whole, a text cut short ends in "…" between two characters and shows whole in a
// tooltip and to a screen reader, and Copy copies all of it.
TEST(CopyableLabelScriptsTest, EveryScriptIsDrawnInWholeCharactersReadWholeAndCopiedWhole)
{
    TestServices services;
    Fonts::overrideSystemFonts();
    struct Kind {
        const char *what;
        bool copyable;
        bool wraps;
        // Lines of room the holder gives; 0: as many as the text needs.
        int lines;
    };
    const Kind kinds[] = {
        {"copyable label wrapping", true, true, 0},
        {"copyable label on one line", true, false, 0},
        {"copyable label on two lines", true, true, 2},
        {"inset label wrapping", false, true, 0},
        {"inset label on one line", false, false, 0},
    };
    std::vector<ScriptText> texts = scriptTexts();
    texts.push_back({"short", u"REQ-42"_qs});
    for (const int width : {390, 768})
        for (const Kind &kind : kinds)
            for (const ScriptText &c : texts) {
                SCOPED_TRACE(std::string(kind.what) + ", " + c.what + " at " + std::to_string(width));
                QWidget column;
                column.resize(width, 120);
                QLabel *label = nullptr;
                if (kind.copyable) {
                    label = new SRCopyableLabel(c.text, &column);
                } else {
                    auto *inset = new PaddingLabel(c.text, &column);
                    inset->setLeftInset(12);
                    inset->setRightInset(12);
                    label = inset;
                }
                label->setFont(Fonts::systemFont(14));
                label->setWordWrap(kind.wraps);
                label->setTextFormat(Qt::PlainText);
                // The room a holder gives: the width, and the lines it holds or the height the
                // label asks for.
                const int height = kind.lines ? label->fontMetrics().lineSpacing() * kind.lines
                                 : kind.wraps ? label->heightForWidth(width)
                                              : label->sizeHint().height();
                label->setGeometry(0, 0, width, height);
                column.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
                QCoreApplication::processEvents();

                if (c.text.size() < 20)
                    EXPECT_EQ(scriptLabelDrawn(label), c.text) << "a short text has room for all of it";
                scriptLabelIsWhole(label, c.text);
                if (auto *copyable = qobject_cast<SRCopyableLabel *>(label)) {
                    QApplication::clipboard()->clear();
                    copyable->showContextMenu(copyable->mapToGlobal(QPoint(4, 4)));
                    ASSERT_TRUE(copyable->isMenuVisible());
                    copyable->menu()->actions().first()->trigger();
                    EXPECT_EQ(QApplication::clipboard()->text(), c.text) << "Copy copies the whole text";
                }
            }
}

} // namespace
