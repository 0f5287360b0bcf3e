#include "form/fields/text/DatePickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "platform/ui/Fonts.h"

#include <QLabel>

namespace {
const QString kDatePickerWidgetClearGlyph = QStringLiteral("clear");
const QString kDatePickerWidgetOpenGlyph = QStringLiteral("open");
} // namespace

DatePickerWidget::DatePickerWidget(DatePicker *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::ErrorArea, parent), value_(new QLabel)
{
    value_->setObjectName(QStringLiteral("labelValue"));
    value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    value_->setMinimumHeight(24);
    setValueWidget(value_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

void DatePickerWidget::showValue()
{
    value_->setText(record()->shownText());
    if (record()->dateChoosed)
        chrome()->showFilledStyle(kDatePickerWidgetClearGlyph);
    else
        chrome()->showEmptyStyle(kDatePickerWidgetOpenGlyph);
    // The accessory opens the chooser on an empty date field, so it always shows.
    chrome()->setAccessoryShown(true);
}
