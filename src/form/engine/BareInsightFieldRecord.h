#pragma once

#include "form/engine/FieldRecord.h"
#include "form/engine/InsightFieldRecord.h"

// The asset-object field of a form whose picker is not installed: it keeps what the engine
// hands a search and searches nothing itself, so the form still lays out and sends what it
// was given.
class BareInsightFieldRecord : public FieldRecord, public InsightFieldRecord {
    Q_OBJECT
public:
    BareInsightFieldRecord(const QString &id, const platform::Json &definition, const QString &kind, bool multiple)
        : FieldRecord(id, definition, kind), InsightFieldRecord(multiple)
    {
    }
};
