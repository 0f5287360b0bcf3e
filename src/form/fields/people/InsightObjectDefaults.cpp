#include "form/fields/people/InsightObjectDefaults.h"

#include "form/fields/people/UserPickerSearch.h"

using platform::Json;

QString InsightObjectDefaults::fieldIdOf(const Json &field)
{
    const Json number = field["insight"]["customFieldId"];
    return number.isInteger() ? QString::number(number.intValue()) : QString();
}

Json InsightObjectDefaults::listParameters(const Json &field, const QString &fieldId, const Json &insightData,
                                           const std::optional<QString> &parentKeys)
{
    const auto textOrNull = [&field](const char *key) { return field[key].isString() ? field[key] : Json(); };
    return Json::object()
        .set("fieldId", Json(fieldId))
        .set("projectId", textOrNull("projectId"))
        .set("fieldConfigId", field["fieldConfigId"].isString() ? field["fieldConfigId"] : Json(QString()))
        .set("portalId", textOrNull("portalId"))
        .set("resourcePath", insightData)
        .set("requestTypeId", textOrNull("requestTypeId"))
        .set("parentRefVaule", parentKeys ? Json(*parentKeys) : Json());
}

void InsightObjectDefaults::fetch(const QString &fieldId, const QString &requestTypeId, Arrived arrived)
{
    const quint64 asked = changes_;
    fetching_ = true;
    api_.getInsightDefaultValue(this, fieldId, requestTypeId)
        .done(this,
              [this, asked, arrived](const Json &answer) {
                  fetching_ = false;
                  if (asked == changes_ && arrived)
                      arrived(UserPickerSearch::rowsOf(UserPickerSearch::Kind::InsightObjects, answer));
                  emit settled();
              })
        .catchError(this, [this](const HttpErrorHandler &) {
            fetching_ = false;
            emit settled();
        });
}
