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
        bool picture;
        // Wrapping on the row's width, or on one line at the chip's own width.
        bool rowWide;
    };
    const Kind kinds[] = {
        {"plain chip", false, false},
        {"person's picture chip", true, false},
        {"organisation's picture chip", true, true},
    };
    // The chip as its holder gives it room; answers its title's label.
    const auto make = [](const Kind &kind, QWidget &row, const QString &title, int width) -> QLabel * {
        QWidget *chip = nullptr;
        QLabel *label = nullptr;
        if (kind.picture) {
            auto *pictured = new ChipCollectionViewWithImage(&row);
            chip = pictured;
            label = pictured->labelTitle();
            label->setWordWrap(kind.rowWide);
        } else {
            auto *plain = new ChipCollectionViewCell(&row);
            chip = plain;
            label = plain->labelTitle();
        }
        label->setText(title);
        chip->resize(kind.rowWide ? width : std::min(chip->sizeHint().width(), width), chip->sizeHint().height());
        return label;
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
                QLabel *label = make(kind, row, c.text, width);
                row.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
                QCoreApplication::processEvents();

                if (c.text.size() < 20)
                    EXPECT_EQ(scriptLabelDrawn(label), c.text) << "a short title has room for all of it";
                scriptLabelIsWhole(label, c.text);
            }
}

} // namespace
