#include "form/engine/FieldViewMakers.h"

#include "form/engine/AttachmentFieldRecord.h"

FieldViewMakers &FieldViewMakers::shared()
{
    static FieldViewMakers makers;
    return makers;
}

void FieldViewMakers::install(const QString &view, Maker maker) { makers_.insert(view, std::move(maker)); }

std::shared_ptr<FieldRecord> FieldViewMakers::make(const Request &request) const
{
    if (const auto found = makers_.constFind(request.view); found != makers_.constEnd() && *found) {
        if (auto record = (*found)(request))
            return record;
    }
    // The attachment field is read as one when the form is sent, whoever made it.
    std::shared_ptr<FieldRecord> record =
        request.view == QLatin1StringView("attachment")
            ? std::make_shared<AttachmentFieldRecord>(request.fieldId, request.field, request.kind)
            : std::make_shared<FieldRecord>(request.fieldId, request.field, request.kind);
    record->setRequired(request.required);
    return record;
}
