#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// One button of an alert or action sheet. Its enabled state can change while the alert is
// on screen; the handler runs after the alert has been dismissed.
class AlertAction : public QObject {
    Q_OBJECT
public:
    enum class Style { Default, Cancel, Destructive };
    Q_ENUM(Style)
    using Handler = std::function<void(AlertAction *)>;

    AlertAction(const QString &title, Style style, Handler handler = {}, QObject *parent = nullptr);

    QString title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const Handler &handler() const { return handler_; }

signals:
    void changed();

private:
    QString title_;
    Style style_;
    bool enabled_ = true;
    Handler handler_;
};

} // namespace platform
