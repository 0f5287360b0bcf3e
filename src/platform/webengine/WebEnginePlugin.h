#pragma once

#include "platform/ui/WebEngineModule.h"

#include <QObject>

namespace platform {

// The entry object of the web engine module, found by the app's WebEngineLoader.
class WebEnginePlugin final : public QObject, public WebEngineModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronWebEngineModule_iid)
    Q_INTERFACES(platform::WebEngineModule)
public:
    WebEnginePage *createPage(const QString &applicationName, QWidget *parent,
                              WebEnginePage::Listener listener) override;
};

} // namespace platform
