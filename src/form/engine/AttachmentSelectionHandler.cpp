#include "form/engine/AttachmentSelectionHandler.h"

AttachmentSelectionHandler::AttachmentSelectionHandler(const Capture &capture) : SelectionHandler(capture) {}

void AttachmentSelectionHandler::report(const platform::Json &value)
{
    Q_UNUSED(value)
    selected();
}

void AttachmentSelectionHandler::selected() { refreshExtenderForm(); }
