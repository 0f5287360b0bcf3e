#pragma once

#include <QObject>

namespace platform {

// The sender of NamedColors' change signal (NamedColors itself is no object).
class NamedColorsNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

} // namespace platform
