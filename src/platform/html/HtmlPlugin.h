#pragma once

#include "platform/core/HtmlModule.h"

#include <QObject>

namespace platform {

// The entry object of the HTML module, found by the app's HtmlDocument.
class HtmlPlugin final : public QObject, public HtmlModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronHtmlModule_iid)
    Q_INTERFACES(platform::HtmlModule)
public:
    HtmlTree *parse(const QByteArray &utf8, bool fragment) override;
};

} // namespace platform
