#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace platform {

class ActivityIndicator;

// A status laid over a whole view until it is removed: an optional spinner (loading), a
// title, a message, an image and one action button. One status per view: showing another
// replaces it. The action is tied to a context object (the view itself by default).
class StatusOverlay : public QWidget {
    Q_OBJECT
public:
    struct Status {
        bool isLoading = false;
        QString title;
        QString description;
        QString actionTitle;
        QPixmap image;
        std::function<void()> action;
    };

    static StatusOverlay *show(QWidget *over, const Status &status, QObject *context = nullptr);
    static void remove(QWidget *over);
    static StatusOverlay *current(const QWidget *over);

    const Status &status() const { return status_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *descriptionLabel() const { return description_; }
    QPushButton *actionButton() const { return button_; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    StatusOverlay(QWidget *over, const Status &status, QObject *context);

    Status status_;
    QPointer<QObject> context_;
    ActivityIndicator *spinner_ = nullptr;
    QLabel *image_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *description_ = nullptr;
    QPushButton *button_ = nullptr;
};

} // namespace platform
