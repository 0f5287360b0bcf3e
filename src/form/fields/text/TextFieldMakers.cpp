#include "form/fields/text/TextFieldMakers.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/NumberTextField.h"
#include "form/fields/text/TextFieldView.h"
#include "form/fields/text/TextViewView.h"

namespace {

using Request = FieldViewMakers::Request;

std::optional<QString> keptText(const Request &request)
{
    return request.kept ? request.kept->string() : std::nullopt;
}

} // namespace

void TextFieldMakers::install(FieldViewMakers &makers)
{
    makers.install(QStringLiteral("textFieldView"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<TextFieldView>(r.fieldId, r.description, r.required, r.displayed, r.title,
                                               r.defaultObject, std::nullopt, std::nullopt, r.validations, r.isUrl,
                                               keptText(r));
    });
    makers.install(QStringLiteral("textViewView"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<TextViewView>(r.fieldId, r.description, r.required, r.displayed, r.title,
                                              r.defaultObject, std::nullopt, std::nullopt, keptText(r),
                                              r.validations);
    });
    makers.install(QStringLiteral("numberTextField"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<NumberTextField>(r.fieldId, r.description, r.required, r.displayed, r.title,
                                                 r.defaultObject, std::nullopt, std::nullopt, keptText(r),
                                                 std::nullopt, r.validations);
    });
    makers.install(QStringLiteral("datePicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<DatePicker>(r.field, r.projectId, std::nullopt, keptText(r), r.mainController,
                                            r.isEdit);
    });
}
