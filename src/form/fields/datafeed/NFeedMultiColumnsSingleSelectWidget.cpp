#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceField.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/NamedColors.h"

#include <QVBoxLayout>

NFeedMultiColumnsSingleSelectWidget::NFeedMultiColumnsSingleSelectWidget(NFeedMultiColumnsSingleSelectView *record,
                                                                         QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), stackView_(new QWidget), stack_(new QVBoxLayout(stackView_))
{
    stackView_->setObjectName(QStringLiteral("stackView"));
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(4);
    setValueWidget(stackView_);
    loadingLook_ = std::make_unique<NFeedLoadingLook>(this, chrome()->buttonAccessorie());
    connect(record, &NFeedMultiColumnsSingleSelectView::columnsRebuilt, this,
            &NFeedMultiColumnsSingleSelectWidget::buildColumns);
    buildColumns();
    showRecord();
}

NFeedMultiColumnsSingleSelectWidget::~NFeedMultiColumnsSingleSelectWidget() = default;

QList<QWidget *> NFeedMultiColumnsSingleSelectWidget::columnRows() const
{
    QList<QWidget *> rows;
    for (const QPointer<QWidget> &row : rows_) {
        if (row)
            rows.append(row);
    }
    return rows;
}

void NFeedMultiColumnsSingleSelectWidget::buildColumns()
{
    for (const QPointer<QWidget> &row : std::as_const(rows_))
        delete row.data();
    rows_.clear();
    if (!record())
        return;
    const auto &columns = record()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        QWidget *row = columns.at(i)->makeWidget();
        // The columns share the field's id; each row is told apart by its place.
        row->setObjectName(record()->id() + QStringLiteral("-column-") + QString::number(i));
        stack_->addWidget(row);
        // Shown now, not on the next turn, so the row is measured with its columns.
        row->show();
        rows_.append(row);
    }
    showRecord();
}

void NFeedMultiColumnsSingleSelectWidget::showValue()
{
    // Over a stack of columns the field's own buttons belong to its title, not to the last column.
    chrome()->setButtonsBesideTitle(!record()->columns().isEmpty());
    if (record()->columns().isEmpty())
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    else
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    const bool loading = record()->isLoading();
    // The accessory is only where the spinner turns: it shows no glyph of its own.
    chrome()->setAccessoryTitle(QString(), platform::NamedColors::color(QStringLiteral("MainColor")));
    chrome()->setAccessoryShown(loading);
    loadingLook_->show(loading);
}
