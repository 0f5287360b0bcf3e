#pragma once

#include "form/engine/SelectionHandler.h"

#include <memory>

// Chooses a field's selection handler from the kind literal its record was built for, when
// the record is built. The capture's fieldType is set to that kind.
class SelectionHandlerFactory {
public:
    // field: the field's JSON (an asset-object field's "portalFieldConfiguration"."isMulti"
    // picks the handler for several objects; data-feed handlers keep its type key).
    // numberOfTextField: for the kind "text", whether the site's field list makes it a number.
    // Nothing for a kind that reports no value.
    static std::shared_ptr<SelectionHandler> make(const QString &kind, SelectionHandler::Capture capture,
                                                  const platform::Json &field, bool numberOfTextField = false);
    // The same, installed as the record's selection; false when the kind has no handler.
    static bool install(FieldRecord &record, const QString &kind, SelectionHandler::Capture capture,
                        const platform::Json &field, bool numberOfTextField = false);
};
