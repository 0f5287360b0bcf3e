#include "form/fields/choice/CascadingPickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Fonts.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

CascadingPickerWidget::CascadingPickerWidget(CascadingPicker *record, QWidget *parent)
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), value_(new QLabel)
{
    setObjectName(record->id());
    value_->setObjectName(QStringLiteral("labelValue"));
    value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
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
            record_->contentViewPressed();
    });
    record->followChromeButtons(chrome_);
    connect(record, &ChoiceField::presentationChanged, this, &CascadingPickerWidget::showRecord);
    showRecord();
}

void CascadingPickerWidget::showRecord()
{
    if (!record_)
        return;
    const int before = sizeHint().height();
    // The title stays the field's own, empty or not: no placeholder takes its place.
    chrome_->setTitle(record_->titleLabel.value_or(QString()), record_->requiredMarkShown());
    value_->setText(record_->shownValue());
    if (record_->hasChoice())
        chrome_->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome_->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    chrome_->setAccessoryShown(true);
    chrome_->displayValidation(record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>());
    if (layout())
        layout()->activate();
    // A wrapped value line and the error area change the field's height: the list measures it again.
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}
