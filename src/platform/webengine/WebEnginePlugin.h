#pragma once

#include "platform/ui/WebEngineModule.h"

#include <QObject>

namespace platform {

// The entry object of the web engine module, found by the app's WebEngineLoader.
//
// The engine's renderers run in a sandbox unless it is turned off; where the sandbox cannot
// run (as root, on a kernel that lets no user make a namespace) the engine ends the whole
// process the moment it starts. So before the first page it checks that the sandbox can run
// or is off, and where it cannot, makes no page at all and says why.
class WebEnginePlugin final : public QObject, public WebEngineModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronWebEngineModule_iid)
    Q_INTERFACES(platform::WebEngineModule)
public:
    WebEnginePage *createPage(const QString &applicationName, QWidget *parent,
                              WebEnginePage::Listener listener) override;
    QString failure() const override { return failure_; }

    // Why the engine's sandbox cannot run here with the environment and arguments given;
    // empty where it can or is off.
    static QString sandboxRefusal();

private:
    bool checked_ = false;
    QString failure_;
};

} // namespace platform
