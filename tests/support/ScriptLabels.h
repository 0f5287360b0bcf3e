#pragma once

#include <QAccessible>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include <gtest/gtest.h>

#include "platform/ui/ElidingLabel.h"

// The sweeps' one check of a label showing a text of ScriptTexts.h: every character it
// draws is whole, a text it cannot hold ends in "…" between two characters and shows whole
// in its tooltip, and a screen reader reads it whole.

// What a label draws: the text a cut label shows, else its text.
inline QString scriptLabelDrawn(QLabel *label)
{
    auto *eliding = qobject_cast<platform::ElidingLabel *>(label);
    return eliding ? eliding->shownText() : label->text();
}

// Whether a text drawn as the label draws it (in its text's direction) stays inside the
// label's text area.
inline bool scriptLabelFits(QLabel *label, const QString &drawn)
{
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // Measured as QLabel measures: a centred block's half pixels would round it a pixel larger.
    const int flags = int(label->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter))
                    | (label->wordWrap() ? Qt::TextWordWrap : 0)
                    | (label->text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    const QRect need = label->fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 1 << 20)), flags, drawn);
    return need.width() <= room.width() && need.height() <= std::max(room.height(), label->fontMetrics().height());
}

// The tooltip the label shows when the user rests on it, empty when it shows none.
inline QString scriptLabelTooltip(QLabel *label)
{
    const QPoint at = label->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QCoreApplication::sendEvent(label, &help);
    // A tip going away still shows its old text a moment: only one this event showed counts.
    const QString shown = help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

// Whether the label draws its cut text as Qt's own label draws that text where it fits: in
// the text's direction, the ellipsis at its end.
inline bool scriptLabelDrawnAsAFittingText(QLabel *label, const QString &drawn)
{
    QLabel plain(drawn, label->parentWidget());
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setAlignment(label->alignment());
    plain.setWordWrap(label->wordWrap());
    plain.setMargin(label->margin());
    plain.setContentsMargins(label->contentsMargins());
    plain.setGeometry(label->geometry());
    plain.show();
    const QImage shown = label->grab().toImage();
    const QImage fitting = plain.grab().toImage();
    return shown == fitting;
}

inline void scriptLabelIsWhole(QLabel *label, const QString &text)
{
    const QString drawn = scriptLabelDrawn(label);
    EXPECT_TRUE(scriptLabelFits(label, drawn))
        << "the text is drawn cut off in its " << label->width() << " x " << label->height() << " px, where it needs "
        << label->heightForWidth(label->width()) << " px high";
    if (drawn != text) {
        ASSERT_TRUE(drawn.endsWith(u'…')) << "a text cut short ends in an ellipsis";
        // Arabic letters keep their joined form before it (a joiner, no character).
        const int kept = int(drawn.size()) - (drawn.endsWith(u"\u200D…") ? 2 : 1);
        EXPECT_TRUE(text.startsWith(drawn.left(kept))) << "and shows the text's start";
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(kept);
        EXPECT_TRUE(graphemes.isAtBoundary()) << "cut inside a character at " << kept;
        EXPECT_EQ(scriptLabelTooltip(label), text) << "the tooltip shows the whole text";
        EXPECT_TRUE(scriptLabelDrawnAsAFittingText(label, drawn))
            << "the cut text is drawn as a label draws a text that fits, in its own direction";
    } else {
        EXPECT_TRUE(scriptLabelTooltip(label).isEmpty()) << "a whole text needs no tooltip";
    }
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), text) << "a screen reader reads the whole text";
}
