#include "form/fields/choice/InlineChoiceWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/InlineChoiceField.h"
#include "form/fields/choice/MarkCrossFade.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "ui/SelectTableViewCell.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QPixmap markImage(ChoiceGlyphs::Role role)
{
    const int side = InlineChoiceWidget::markSide;
    return platform::IconGlyphs::pixmap(ChoiceGlyphs::name(role), QSize(side, side),
                                        platform::NamedColors::color(QStringLiteral("SecondaryColor")), Qt::transparent, 0);
}

} // namespace

InlineChoiceWidget::InlineChoiceWidget(InlineChoiceField *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), table_(new QWidget), rows_(new QVBoxLayout(table_))
{
    table_->setObjectName(QStringLiteral("tableView"));
    rows_->setContentsMargins(0, 4, 0, 0);
    rows_->setSpacing(0);
    setValueWidget(table_);
    // The options are chosen in place: nothing to open, nothing to clear, no line under them.
    chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    chrome()->setAccessoryShown(false);
    chrome()->lineView()->hide();
    chrome()->setButtonsBesideTitle(true);
    showRecord();
}

bool InlineChoiceWidget::markShownOn(int row) const { return row >= 0 && row < shownOn_.size() && shownOn_.at(row); }

void InlineChoiceWidget::rebuildRows()
{
    for (SelectTableViewCell *cell : std::as_const(cells_)) {
        rows_->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    shownOn_.clear();
    shownLabels_.clear();
    for (const MultiSingleSelectDataHolder &option : std::as_const(record()->checkBoxArray)) {
        auto *cell = new SelectTableViewCell(SelectTableViewCell::cellIdentifier(), table_);
        cell->setObjectName(QStringLiteral("selectTableViewCell"));
        cell->contentView()->layout()->setContentsMargins(0, 2, 0, 2);
        cell->imageViewCheckBox()->setFixedSize(markSide, markSide);
        cell->imageViewCheckBox()->setAlignment(Qt::AlignCenter);
        cell->labelTitle()->setText(option.label.value_or(QString()));
        cell->labelTitle()->setMinimumHeight(markSide);
        cell->setCursor(Qt::PointingHandCursor);
        // Reached and ticked from the keyboard too, and named for a screen reader.
        cell->setFocusPolicy(Qt::StrongFocus);
        cell->setAccessibleName(option.label.value_or(QString()));
        platform::Accessibility::setRole(cell, record()->onRole() == ChoiceGlyphs::Role::RadioOn ? QAccessible::RadioButton
                                                                                              : QAccessible::CheckBox);
        cell->installEventFilter(this);
        for (QWidget *child : cell->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        rows_->addWidget(cell);
        cell->show();
        cells_.append(cell);
        shownOn_.append(false);
        shownLabels_.append(option.label.value_or(QString()));
        showMark(int(cells_.size()) - 1, false);
    }
}

void InlineChoiceWidget::showMark(int row, bool animated)
{
    const bool on = record()->isRowChecked(row);
    SelectTableViewCell *cell = cells_.at(row);
    if (!cell->imageViewCheckBox()->pixmap().isNull() && shownOn_.at(row) == on)
        return;
    shownOn_[row] = on;
    platform::Accessibility::setChecked(cell, on);
    MarkCrossFade::show(cell->imageViewCheckBox(), markImage(on ? record()->onRole() : record()->offRole()), animated);
}

void InlineChoiceWidget::showValue()
{
    QStringList labels;
    for (const MultiSingleSelectDataHolder &option : std::as_const(record()->checkBoxArray))
        labels.append(option.label.value_or(QString()));
    if (labels != shownLabels_ || cells_.size() != labels.size()) {
        rebuildRows();
        // The layouts keep the sizes they last measured until told: without this a row
        // built before it is first shown is measured without its options.
        table_->updateGeometry();
        chrome()->remeasure();
    } else {
        for (int row = 0; row < cells_.size(); ++row)
            showMark(row, true);
    }
}

bool InlineChoiceWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<SelectTableViewCell *>(watched);
    const qsizetype row = cell ? cells_.indexOf(cell) : -1;
    if (row >= 0 && record()) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            return true; // taken, so the release that makes the tap comes here too
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                QPointer<InlineChoiceField> record = this->record();
                record->rowTapped(int(row));
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && cell->rect().contains(mouse->position().toPoint())) {
                // The record may rebuild the rows while it handles the tap.
                QPointer<InlineChoiceField> record = this->record();
                record->rowTapped(int(row));
                return true;
            }
        }
    }
    return FieldWidgetOf::eventFilter(watched, event);
}
