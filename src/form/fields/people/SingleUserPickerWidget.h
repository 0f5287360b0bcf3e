#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/people/SingleUserPicker.h"

#include <optional>

class CustomImageView;
class QLabel;

// The row of a one-user or one-object field while it is on screen: the field's chrome
// around the chosen record's avatar and name. It draws its record and hands every tap to
// it; the record outlives it when the row scrolls away.
class SingleUserPickerWidget : public FieldWidgetOf<SingleUserPicker> {
    Q_OBJECT
public:
    static constexpr int avatarSide = 30;

    explicit SingleUserPickerWidget(SingleUserPicker *record, QWidget *parent = nullptr);

    CustomImageView *imageView() const { return image_; }
    QLabel *labelValue() const { return value_; }
    QWidget *backgroundView() const { return valueRow_; }

protected:
    // No "pleaseSelect" placeholder: the title stays what the field calls itself.
    QString shownTitle() const override { return record()->titleLabel.value_or(QString()); }
    void showValue() override;
    void accessoryPressed() override { record()->buttonRemovePressed(); }
    void contentPressed() override { record()->contentViewPressed(); }

private:
    QWidget *valueRow_;
    CustomImageView *image_;
    QLabel *value_;
    std::optional<QString> shownAvatar_;
};
