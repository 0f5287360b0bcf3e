#include "form/fields/people/SingleUserPickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Fonts.h"
#include "ui/CustomImageView.h"

#include <QHBoxLayout>
#include <QLabel>

SingleUserPickerWidget::SingleUserPickerWidget(SingleUserPicker *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::ErrorArea, parent), valueRow_(new QWidget), image_(new CustomImageView),
      value_(new QLabel)
{
    valueRow_->setObjectName(QStringLiteral("backgroundView"));
    image_->setObjectName(QStringLiteral("imageView"));
    image_->setFixedSize(avatarSide, avatarSide);
    // A person's picture is drawn round wherever people are shown.
    image_->setRound(true);
    value_->setObjectName(QStringLiteral("labelValue"));
    value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    value_->setMinimumHeight(24);
    // The value is read, never edited: taps go to the field.
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    valueRow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(valueRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(image_, 0, Qt::AlignVCenter);
    row->addWidget(value_, 1);
    setValueWidget(valueRow_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

void SingleUserPickerWidget::showValue()
{
    value_->setText(record()->shownValue());
    const QString avatar = record()->avatarAddress();
    // Loaded once per address: every other redraw of the row keeps the picture it has.
    if (!shownAvatar_ || avatar != *shownAvatar_) {
        shownAvatar_ = avatar;
        image_->loadImage(avatar, QStringLiteral("default_user"));
    }
    valueRow_->setVisible(record()->hasChoice());
    if (record()->hasChoice())
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    // The accessory opens the list on an empty field, so it always shows.
    chrome()->setAccessoryShown(true);
}
