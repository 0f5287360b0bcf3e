#include "form/fields/ChromeFieldRecord.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/FieldPopUps.h"

#include <QPointer>

ChromeFieldRecord::ChromeFieldRecord(const QString &id, const platform::Json &definition, const QString &kind,
                                     const std::optional<QString> &titleLabel)
    : FieldRecord(id, definition, kind), titleLabel(titleLabel)
{
}

bool ChromeFieldRecord::hasDescription() const
{
    const std::optional<QString> description = descriptionHtml();
    return description && !description->isEmpty();
}

void ChromeFieldRecord::showDescription(platform::ViewController *presenter) const
{
    if (!presenter && !canPresentPopUps())
        return;
    FieldPopUps::present(FieldPopUps::descriptionAlert(descriptionHtml()), presenter ? presenter : popUpPresenter());
}

void ChromeFieldRecord::showValidationList(platform::ViewController *presenter) const
{
    if (!presenter && !canPresentPopUps())
        return;
    FieldPopUps::present(FieldPopUps::validationListAlert(dynamicFieldCloudValidation, titleLabel.value_or(QString())),
                         presenter ? presenter : popUpPresenter());
}

void ChromeFieldRecord::followChromeButtons(FieldChrome *chrome)
{
    QPointer<ChromeFieldRecord> self(this);
    QObject::connect(chrome, &FieldChrome::descriptionPressed, chrome, [self] {
        if (self)
            self->showDescription();
    });
    QObject::connect(chrome, &FieldChrome::showValidationListAlert, chrome, [self] {
        if (self)
            self->showValidationList();
    });
}

void ChromeFieldRecord::requireOfItsOwn()
{
    requiredByField_ = true;
    setRequired(true);
}

void ChromeFieldRecord::applyRequiredMark(bool required)
{
    setRequired(required || requiredByField_);
    requiredMark_ = required;
}
