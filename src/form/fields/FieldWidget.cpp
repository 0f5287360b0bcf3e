#include "form/fields/FieldWidget.h"

#include "form/fields/ChromeFieldRecord.h"
#include "form/fields/FieldChrome.h"

#include <QLayout>
#include <QVBoxLayout>

FieldWidget::FieldWidget(ChromeFieldRecord *record, Remeasure remeasure, QWidget *parent)
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), remeasure_(remeasure)
{
    setObjectName(record->id());
    chrome_->setDescriptionButtonShown(record->hasDescription());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chrome_);

    connect(chrome_, &FieldChrome::accessoryPressed, this, [this] {
        if (record_)
            accessoryPressed();
    });
    connect(chrome_, &FieldChrome::contentPressed, this, [this] {
        if (record_)
            contentPressed();
    });
    record->followChromeButtons(chrome_);
    connect(record, &ChromeFieldRecord::presentationChanged, this, &FieldWidget::showRecord);
}

void FieldWidget::setValueWidget(QWidget *value) { chrome_->setValueWidget(value); }

QString FieldWidget::shownTitle() const { return record_->titleLabel.value_or(QString()); }

QList<platform::Json> FieldWidget::shownResults() const
{
    return record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>();
}

void FieldWidget::showRecord()
{
    if (!record_)
        return;
    int before = remeasure_ == Remeasure::AnyChange ? sizeHint().height() : 0;
    chrome_->setTitle(shownTitle(), record_->requiredMarkShown());
    showValue();
    if (remeasure_ == Remeasure::ErrorArea)
        before = sizeHint().height();
    chrome_->displayValidation(shownResults());
    fitValue();
    if (layout())
        layout()->activate();
    // A value that wraps, new chips and the error area's 25 pixels change the row's height:
    // the list measures it again.
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}
