/*
 * Keeps one button's title, style and handler, and emits changed() only when its enabled state
 * really changes.
 */
#include "platform/ui/AlertAction.h"

namespace platform {

AlertAction::AlertAction(const QString &title, Style style, Handler handler, QObject *parent)
    : QObject(parent), title_(title), style_(style), handler_(std::move(handler))
{
}

void AlertAction::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit changed();
}

} // namespace platform
