/*
 * Registers a factory that turns a form's request for an "attachment" view into a shared field
 * record, filling the settings first because the field is constructed from them.
 */
#include "attachments/AttachmentFieldMakers.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentUploader.h"
#include "form/engine/FieldViewMakers.h"

void AttachmentFieldMakers::install(FieldViewMakers &makers)
{
    makers.install(QStringLiteral("attachment"), [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
        AttachmentField::Settings settings;
        settings.fieldId = r.fieldId;
        settings.definition = r.field;
        settings.title = r.title;
        settings.descriptionHtml = r.description;
        settings.required = r.required;
        settings.rules = r.validations;
        auto field = std::make_shared<AttachmentField>(settings);
        // The field's widget copies this controller to its cells whenever it rebuilds the row.
        field->currentVC = r.mainController;
        return field;
    });
    // A form with this field sends its files through the real uploader.
    AttachmentUploader::install();
}
