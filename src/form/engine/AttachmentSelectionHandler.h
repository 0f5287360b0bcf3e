#pragma once

#include "form/engine/SelectionHandler.h"

// A change of the attachment field's list. The files are collected when the form is sent;
// on the extender form the add-on's conditions and the field's own rules follow the list.
class AttachmentSelectionHandler : public SelectionHandler {
public:
    explicit AttachmentSelectionHandler(const Capture &capture);

    void selected();
    void report(const platform::Json &value) override;
};
