#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/ScriptLabels.h"
#include "support/ScriptTexts.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/ChipCollectionViewWithImage.h"

using platform::Fonts;

namespace {

// Titles of every script on the chips, at a phone's and a tablet's width, each chip as its
// holders give it room: the plain chip at its own width, the picture chip of a person at its
// own width on one line, and the picture chip of an organisation on the row's width at its
// own height, wrapping. Whatever the room, every character the chip draws is whole (a title
// it cannot hold ends in "…" between two characters), a screen reader reads the whole title
// and a tooltip shows it.
TEST(ChipScriptsTest, EveryTitleIsDrawnInWholeCharactersAndReadWhole)
{
    Fonts::overrideSystemFonts();
    struct Kind {
        const char *what;
        std::function<QLabel *(QWidget &row, const QString &title, int width)> make;
    };
    const Kind kinds[] = {
        {"plain chip",
         [](QWidget &row, const QString &title, int width) -> QLabel * {
             auto *chip = new ChipCollectionViewCell(&row);
             chip->labelTitle()->setText(title);
             chip->resize(std::min(chip->sizeHint().width(), width), chip->sizeHint().height());
             return chip->labelTitle();
         }},
        {"person's picture chip",
         [](QWidget &row, const QString &title, int width) -> QLabel * {
             auto *chip = new ChipCollectionViewWithImage(&row);
             chip->labelTitle()->setText(title);
             chip->labelTitle()->setWordWrap(false);
             chip->resize(std::min(chip->sizeHint().width(), width), chip->sizeHint().height());
             return chip->labelTitle();
         }},
        {"organisation's picture chip",
         [](QWidget &row, const QString &title, int width) -> QLabel * {
             auto *chip = new ChipCollectionViewWithImage(&row);
             chip->labelTitle()->setText(title);
             chip->labelTitle()->setWordWrap(true);
             chip->resize(width, chip->sizeHint().height());
             return chip->labelTitle();
         }},
    };
    std::vector<ScriptText> texts = scriptTexts();
    // A title that fits stays as it is.
    texts.push_back({"short", u"Laptop"_qs});
    for (const int width : {390, 768})
        for (const Kind &kind : kinds)
            for (const ScriptText &c : texts) {
                SCOPED_TRACE(std::string(kind.what) + ", " + c.what + " at " + std::to_string(width));
                QWidget row;
                row.resize(width, 200);
                QLabel *label = kind.make(row, c.text, width);
                row.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
                QCoreApplication::processEvents();

                if (c.text.size() < 20)
                    EXPECT_EQ(scriptLabelDrawn(label), c.text) << "a short title has room for all of it";
                scriptLabelIsWhole(label, c.text);
            }
}

} // namespace
