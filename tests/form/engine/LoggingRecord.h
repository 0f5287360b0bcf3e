#pragma once

#include "form/engine/FieldRecord.h"
#include "form/engine/FieldViewMakers.h"
#include "form/engine/InsightFieldRecord.h"
#include "platform/core/Json.h"

#include <QStringList>

#include <memory>

// A record that stands for a field kind whose widget is not built here (data-feed and
// asset-object pickers): it notes every operation the engine sends it, in order, and
// shows the required mark as the field kinds do.
class LoggingRecord : public FieldRecord, public InsightFieldRecord {
public:
    LoggingRecord(const FieldViewMakers::Request &request, bool multiple = false)
        : FieldRecord(request.fieldId, request.field, request.kind), InsightFieldRecord(multiple), request(request)
    {
    }
    FieldViewMakers::Request request;
    QStringList log;
    bool mark = false;

    void resetView() override
    {
        log << QStringLiteral("resetView");
        setValue(platform::Json(), true);
    }
    void requiredField(bool required) override
    {
        log << (required ? QStringLiteral("requiredField:yes") : QStringLiteral("requiredField:no"));
        mark = required;
    }
    void resetNFeedValues() override { log << QStringLiteral("resetNFeedValues"); }
    void nFeedOptionApiWithNFeedStringFieldsValues(const std::optional<platform::Json> &values,
                                                   Completion completion) override
    {
        log << QStringLiteral("options:") + (values ? values->toText() : QStringLiteral("none"));
        if (completion)
            completion(true);
    }
    void presentOptionsPopUp() override { log << QStringLiteral("open:") + allFieldsValue.toText(); }
    void applyDefaultValue() override { log << QStringLiteral("applyDefaultValue"); }
    void searchObjects(const std::optional<QString> &parentValue) override
    {
        log << QStringLiteral("search:") + parentValue.value_or(QStringLiteral("none"));
    }
};

// Makers that build LoggingRecords for the add-on views (and any other view asked for).
class LoggingMakers : public FieldViewMakers {
public:
    LoggingMakers()
    {
        for (const char *view : {"singleSelectnFeed", "readOnlySingleSelectField", "insightSingleUserPicker",
                                 "insightMultiUserPicker", "multiSelectnFeed", "textFieldView", "singleSelect"}) {
            const bool multiple = QByteArray(view) == "insightMultiUserPicker";
            install(QString::fromUtf8(view), [multiple](const Request &r) {
                return std::make_shared<LoggingRecord>(r, multiple);
            });
        }
    }
};

inline LoggingRecord *logging(const std::shared_ptr<FieldRecord> &record)
{
    return dynamic_cast<LoggingRecord *>(record.get());
}
