#include "form/fields/choice/CheckMarkRows.h"

#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewCells.h"

#include <QLabel>

void CheckMarkRows::drawMark(QLabel *mark, bool checked)
{
    const QString glyph = ChoiceGlyphs::name(checked ? ChoiceGlyphs::Role::Checked : ChoiceGlyphs::Role::Unchecked);
    mark->setPixmap(platform::IconGlyphs::pixmap(glyph, QSize(markSide, markSide),
                                                 platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
    mark->setProperty("checked", checked);
}

QLabel *CheckMarkRows::markOfRow(platform::TableView *table, int row)
{
    auto *cell = table ? qobject_cast<TableViewCells *>(table->cellForRow({0, row})) : nullptr;
    return cell ? qobject_cast<QLabel *>(cell->accessoryView()) : nullptr;
}

void CheckMarkRows::showChecked(platform::TableView *table, int row, bool checked)
{
    if (QLabel *mark = markOfRow(table, row))
        drawMark(mark, checked);
    if (QWidget *cell = table ? table->cellForRow({0, row}) : nullptr)
        platform::Accessibility::setChecked(cell, checked);
}

TableViewCells *CheckMarkRows::cell(platform::TableView *table, const QString &text, bool checked)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    cell->textLabel()->setText(text);
    showMark(cell, checked);
    return cell;
}

QLabel *CheckMarkRows::showMark(TableViewCells *cell, bool checked)
{
    auto *mark = qobject_cast<QLabel *>(cell->accessoryView());
    if (!mark) {
        mark = new QLabel;
        mark->setObjectName(QStringLiteral("checkMark"));
        mark->setFixedSize(markSide, markSide);
        mark->setAttribute(Qt::WA_TranslucentBackground);
        mark->setFrameShape(QFrame::NoFrame);
        // The mark tells the eye only: the row tells a screen reader it is checked.
        platform::Accessibility::setDecorative(mark);
        cell->setAccessoryView(mark);
    }
    drawMark(mark, checked);
    platform::Accessibility::setChecked(cell, checked);
    return mark;
}
