#include "platform/webengine/WebEnginePlugin.h"

#include "platform/webengine/EnginePage.h"

namespace platform {

WebEnginePage *WebEnginePlugin::createPage(const QString &applicationName, QWidget *parent,
                                           WebEnginePage::Listener listener)
{
    return new EnginePage(applicationName, parent, std::move(listener));
}

} // namespace platform
