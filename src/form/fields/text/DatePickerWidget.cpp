#include "form/fields/text/DatePickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/text/DatePicker.h"
#include "platform/ui/Fonts.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace {
const QString kClearGlyph = QStringLiteral("clear");
const QString kOpenGlyph = QStringLiteral("open");
} // namespace

DatePickerWidget::DatePickerWidget(DatePicker *record, QWidget *parent)
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), value_(new QLabel)
{
    setObjectName(record->id());
    value_->setObjectName(QStringLiteral("labelValue"));
    value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    value_->setMinimumHeight(24);
    chrome_->setValueWidget(value_);
    chrome_->setDescriptionButtonShown(record->hasDescription());
    setCursor(Qt::PointingHandCursor);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chrome_);

    connect(chrome_, &FieldChrome::accessoryPressed, this, [this] {
        if (record_)
            record_->buttonRemovePressed();
    });
    connect(chrome_, &FieldChrome::contentPressed, this, [this] {
        if (record_)
            record_->presentDatePopUp();
    });
    connect(chrome_, &FieldChrome::descriptionPressed, this, [this] {
        if (record_)
            record_->showDescription();
    });
    connect(chrome_, &FieldChrome::showValidationListAlert, this, [this] {
        if (record_)
            record_->showValidationList();
    });
    connect(record, &DatePicker::presentationChanged, this, &DatePickerWidget::showRecord);
    showRecord();
}

void DatePickerWidget::showRecord()
{
    if (!record_)
        return;
    chrome_->setTitle(record_->titleLabel.value_or(QString()), record_->requiredMarkShown());
    value_->setText(record_->shownText());
    if (record_->dateChoosed)
        chrome_->showFilledStyle(kClearGlyph);
    else
        chrome_->showEmptyStyle(kOpenGlyph);
    // The accessory opens the chooser on an empty date field, so it always shows.
    chrome_->setAccessoryShown(true);
    const int before = sizeHint().height();
    chrome_->displayValidation(record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>());
    // The error area comes and goes with its 25 pixels: the list measures the row again.
    if (layout())
        layout()->activate();
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}
