#include "form/engine/InsightFieldRecord.h"

InsightFieldRecord::InsightFieldRecord(const QString &id, const platform::Json &definition, const QString &kind,
                                       bool multiple)
    : FieldRecord(id, definition, kind), multiple_(multiple)
{
}

void InsightFieldRecord::applyDefaultValue() {}

void InsightFieldRecord::searchObjects(const std::optional<QString> &parentValue) { Q_UNUSED(parentValue) }
