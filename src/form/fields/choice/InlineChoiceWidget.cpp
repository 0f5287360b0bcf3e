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
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), table_(new QWidget), rows_(new QVBoxLayout(table_))
{
    setObjectName(record->id());
    table_->setObjectName(QStringLiteral("tableView"));
    rows_->setContentsMargins(0, 4, 0, 0);
    rows_->setSpacing(0);
    chrome_->setValueWidget(table_);
    chrome_->setDescriptionButtonShown(record->hasDescription());
    // The options are chosen in place: nothing to open, nothing to clear, no line under them.
    chrome_->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    chrome_->setAccessoryShown(false);
    chrome_->lineView()->hide();
    chrome_->setButtonsBesideTitle(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chrome_);

    record->followChromeButtons(chrome_);
    connect(record, &ChoiceField::presentationChanged, this, &InlineChoiceWidget::showRecord);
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
    for (const MultiSingleSelectDataHolder &option : std::as_const(record_->checkBoxArray)) {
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
        platform::Accessibility::setRole(cell, record_->onRole() == ChoiceGlyphs::Role::RadioOn ? QAccessible::RadioButton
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
    const bool on = record_->isRowChecked(row);
    SelectTableViewCell *cell = cells_.at(row);
    if (!cell->imageViewCheckBox()->pixmap().isNull() && shownOn_.at(row) == on)
        return;
    shownOn_[row] = on;
    MarkCrossFade::show(cell->imageViewCheckBox(), markImage(on ? record_->onRole() : record_->offRole()), animated);
}

void InlineChoiceWidget::showRecord()
{
    if (!record_)
        return;
    const int before = sizeHint().height();
    chrome_->setTitle(record_->titleLabel.value_or(QString()), record_->requiredMarkShown());
    QStringList labels;
    for (const MultiSingleSelectDataHolder &option : std::as_const(record_->checkBoxArray))
        labels.append(option.label.value_or(QString()));
    if (labels != shownLabels_ || cells_.size() != labels.size()) {
        rebuildRows();
        // The layouts keep the sizes they last measured until told: without this a row
        // built before it is first shown is measured without its options.
        table_->updateGeometry();
        chrome_->remeasure();
    } else {
        for (int row = 0; row < cells_.size(); ++row)
            showMark(row, true);
    }
    chrome_->displayValidation(record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>());
    if (layout())
        layout()->activate();
    // New rows and the error area change the field's height: the list measures it again.
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}

bool InlineChoiceWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<SelectTableViewCell *>(watched);
    const qsizetype row = cell ? cells_.indexOf(cell) : -1;
    if (row >= 0 && record_) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            return true; // taken, so the release that makes the tap comes here too
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                QPointer<InlineChoiceField> record = record_;
                record->rowTapped(int(row));
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && cell->rect().contains(mouse->position().toPoint())) {
                // The record may rebuild the rows while it handles the tap.
                QPointer<InlineChoiceField> record = record_;
                record->rowTapped(int(row));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
