#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// Keeps screen views filling a host widget: every view added here gets the host's whole
// rectangle, now and whenever the host is resized. Transitions move a view for a while
// and give it back with fit().
class ViewHost : public QObject {
    Q_OBJECT
public:
    explicit ViewHost(QWidget *host);

    QWidget *host() const { return host_; }
    // Reparents view into the host (on top of its siblings) and keeps it filling the host.
    void add(QWidget *view);
    void remove(QWidget *view);
    bool contains(QWidget *view) const;
    void fit(QWidget *view) const;
    void fitAll() const;

    // The host that keeps view filled, if any.
    static ViewHost *of(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> host_;
    QList<QPointer<QWidget>> views_;
};

} // namespace platform
