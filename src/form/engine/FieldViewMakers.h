#pragma once

#include "form/engine/FieldRecord.h"
#include "platform/core/Json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ViewController;
}

// The record classes of the field kinds, by view name ("textFieldView", "datePicker", ...).
// The classes live above the engine, so their folders install a maker here; a view name
// without a maker gets a plain record, which keeps the field's definition and reports what
// it is given, so the form still lays out and collects every field.
class FieldViewMakers {
public:
    // What a record is built from.
    struct Request {
        // The view name the factory chose.
        QString view;
        // The kind literal the field was given.
        QString kind;
        QString fieldId;
        // The entry's place in the request type's field list (skipped entries count).
        int fieldIndex = 0;
        // The field's JSON as the record should read it (copies carry the added keys).
        platform::Json field;
        // What the user gave the field before, in the record's own value type; none when
        // the form kept nothing of that type.
        std::optional<platform::Json> kept;
        // The user emptied the field before: the record starts empty, without the site's
        // default or marks.
        bool emptied = false;
        platform::ViewController *mainController = nullptr;
        std::optional<QString> projectId;
        std::optional<QString> portalId;
        std::optional<QString> requestTypeId;
        // Single select: organisation mode; single user: reporter mode.
        bool organisation = false;
        bool reporter = false;
        bool isEdit = false;
        // The settings of the text-like records.
        std::optional<QString> description;
        bool required = false;
        std::optional<bool> displayed;
        QString title;
        std::optional<QString> defaultObject;
        QList<platform::Json> validations;
        bool isUrl = false;
    };
    using Maker = std::function<std::shared_ptr<FieldRecord>(const Request &)>;

    // The makers the application installed at start.
    static FieldViewMakers &shared();

    void install(const QString &view, Maker maker);
    bool has(const QString &view) const { return makers_.contains(view); }
    // The record for the request: its view's maker, else a plain record of the kind.
    std::shared_ptr<FieldRecord> make(const Request &request) const;

private:
    QHash<QString, Maker> makers_;
};
