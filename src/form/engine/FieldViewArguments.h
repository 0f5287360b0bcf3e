#pragma once

#include "platform/core/Json.h"

#include <QString>

class FieldRecord;

namespace platform {
class ViewController;
}

// What the form builders hand the field factory for one field. Bundle rows and extender
// forms leave the three side lists empty and fieldIndex 0.
struct FieldViewArguments {
    // The screen that presents the form; handed to records that open pages themselves.
    platform::ViewController *mainController = nullptr;
    // The kind literal that chooses the record ("select", "duedate", "text", ...).
    QString fieldType;
    platform::Json field = platform::Json::object();
    // The key of the field's kept value.
    QString fieldId;
    // The form's whole field list (for the initial server-rule decision).
    platform::Json fields = platform::Json::array();
    platform::Json userOrganisations = platform::Json::array();
    QString projectId;
    QString portalId;
    QString requestTypeId;
    int fieldIndex = 0;
    // The Insight portal configuration, holding "customFieldEntries".
    platform::Json insightConfiguration = platform::Json::array();
    // The request type's REST field list, an object holding "requestTypeFields".
    platform::Json requestTypeFieldsResponse = platform::Json::array();
    bool isExtenderForm = false;
    // The bundle row that will hold the field; none outside bundles.
    FieldRecord *bundleView = nullptr;
    // A bundle row's kept values (sub-field id -> value): a row's sub-fields take theirs
    // from here, not from the form's, which one field id shares among all rows.
    platform::Json bundleRowKept = platform::Json::object();
};
