#include "form/fields/datafeed/TablenFeedMainCell.h"

#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"
#include "form/fields/datafeed/TablenFeedLabel.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TablenFeedMainCell::TablenFeedMainCell(QWidget *parent)
    : platform::TableViewCell(Style::Default, cellIdentifier(), parent), stackViewContainer_(new QWidget),
      stack_(new QVBoxLayout(stackViewContainer_)), checkBoxImage_(new QLabel)
{
    stackViewContainer_->setObjectName(QStringLiteral("stackViewContainer"));
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(6);
    checkBoxImage_->setObjectName(QStringLiteral("checkBoxImage"));
    checkBoxImage_->setFixedSize(markSide, markSide);
    checkBoxImage_->setAttribute(Qt::WA_TranslucentBackground);
    // The row tells a screen reader whether it is checked; the mark is for the eye.
    platform::Accessibility::setDecorative(checkBoxImage_);

    setSelectionStyle(SelectionStyle::None);
    auto *row = new QHBoxLayout(contentView());
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(stackViewContainer_, 1);
    row->addWidget(checkBoxImage_, 0, Qt::AlignVCenter);
    setChecked(false, true);
}

void TablenFeedMainCell::setupCell(const QStringList &values, const QStringList &columnNames)
{
    // A reused row keeps the pairs it has: new ones would each be styled and measured from
    // nothing, and the column names, the same on every row, keep their measured size.
    while (stack_->count() > values.size()) {
        QLayoutItem *item = stack_->takeAt(stack_->count() - 1);
        delete item->widget();
        delete item;
    }
    QStringList spoken;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The stack holds nothing but pairs.
        auto *pair = i < stack_->count() ? static_cast<TablenFeedLabel *>(stack_->itemAt(int(i))->widget()) : nullptr;
        if (!pair) {
            pair = new TablenFeedLabel(stackViewContainer_);
            stack_->addWidget(pair);
        }
        const QString name = columnNames.value(i);
        const QString value = values.at(i).isEmpty() ? QStringLiteral("--") : values.at(i);
        pair->labelColumnName()->setText(name);
        pair->labelColumnValue()->setText(value);
        spoken.append(name.isEmpty() ? value : name + QStringLiteral(": ") + value);
    }
    // The table measures the row as it hands it out, before the layout requests that tell
    // the enclosing layouts of the new texts arrive: the sizes they kept from the option the
    // row showed before go now, from each pair up to the row.
    for (int i = 0; i < stack_->count(); ++i)
        stack_->itemAt(i)->widget()->updateGeometry();
    for (QWidget *w = stackViewContainer_; w && w != this; w = w->parentWidget())
        w->updateGeometry();
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QStringList TablenFeedMainCell::shownPairs() const
{
    QStringList pairs;
    for (int i = 0; i < stack_->count(); ++i) {
        if (auto *pair = qobject_cast<TablenFeedLabel *>(stack_->itemAt(i)->widget()))
            pairs.append(pair->labelColumnName()->text() + QStringLiteral(": ") + pair->labelColumnValue()->text());
    }
    return pairs;
}

void TablenFeedMainCell::setChecked(bool checked, bool isMultiple)
{
    checked_ = checked;
    setSelected(checked, false);
    checkBoxImage_->setPixmap(platform::IconGlyphs::pixmap(NFeedTextViewTableViewCell::markGlyph(checked, isMultiple),
                                                           QSize(markSide, markSide),
                                                           platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
    checkBoxImage_->setProperty("checked", checked);
    platform::Accessibility::setChecked(this, checked);
}

TablenFeedMainCell *TablenFeedMainCell::dequeue(platform::TableView *table, const QStringList &values,
                                                const QStringList &columnNames, bool checked, bool isMultiple)
{
    auto *cell = qobject_cast<TablenFeedMainCell *>(table->dequeueReusableCell(cellIdentifier()));
    if (!cell)
        cell = new TablenFeedMainCell;
    cell->setupCell(values, columnNames);
    cell->setChecked(checked, isMultiple);
    return cell;
}

void TablenFeedMainCell::showChecked(platform::TableView *table, const platform::IndexPath &indexPath, bool checked,
                                     bool isMultiple)
{
    if (auto *cell = qobject_cast<TablenFeedMainCell *>(table->cellForRow(indexPath)))
        cell->setChecked(checked, isMultiple);
}
