#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform {

// A button of a navigation bar: a title or an icon (or a widget of the screen's own), an
// enabled state and the handler a tap runs. The bar redraws when any of them changes.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    explicit BarButtonItem(QObject *parent = nullptr);
    BarButtonItem(const QString &title, std::function<void()> handler, QObject *parent = nullptr);
    BarButtonItem(const QIcon &icon, std::function<void()> handler, QObject *parent = nullptr);
    // The widget stands in the bar as it is; it handles its own taps.
    static BarButtonItem *withCustomView(QWidget *view, QObject *parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return title_; }
    void setTitle(const QString &title);
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon &icon);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    QWidget *customView() const { return customView_; }
    // The item owns the view from now on.
    void setCustomView(QWidget *view);
    // Text read by screen readers and by tests that look for an icon-only button.
    QString accessibleName() const { return accessibleName_; }
    void setAccessibleName(const QString &name);

    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    // What a tap does: nothing while disabled.
    void trigger();

signals:
    void changed();
    void triggered();

private:
    QString title_;
    QIcon icon_;
    bool enabled_ = true;
    bool hidden_ = false;
    QPointer<QWidget> customView_;
    QString accessibleName_;
    std::function<void()> handler_;
};

} // namespace platform
