#pragma once

#include "platform/ui/StatefulButton.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace platform {

class TableView;

// A page shown in place of a list while the list has no rows: title, detail, image and
// one button, each optional. The page is attached to a table with a configure callback
// that fills it each time it is about to show (so a changed description shows the next
// time); the callback is tied to a context object and is not called once that is gone.
// Taps on the button and on the rest of the page go to their own handlers.
class EmptyStatePage : public QWidget {
    Q_OBJECT
public:
    using Configure = std::function<void(EmptyStatePage *page)>;

    // Replaces any page the table had. The page is owned by the table.
    static EmptyStatePage *attach(TableView *table, QObject *context, Configure configure);
    static EmptyStatePage *of(const TableView *table);
    static void detach(TableView *table);

    void setTitle(const QString &text, const QFont &font = {}, const QColor &color = {});
    QString title() const;
    void setDetail(const QString &text, const QFont &font = {}, const QColor &color = {});
    QString detail() const;
    void setImage(const QPixmap &image);
    void setButtonTitle(const QString &title, StatefulButton::State state, const QFont &font = {},
                        const QColor &color = {});
    void setButtonBackgroundImage(const QPixmap &image, StatefulButton::State state);
    void setBackgroundColor(const QColor &color);

    void setShouldDisplay(bool on) { display_ = on; }
    void setFadeIn(bool on) { fadeIn_ = on; }
    void setAllowsTouch(bool on);
    void setAllowsScroll(bool on) { allowsScroll_ = on; }
    bool allowsScroll() const { return allowsScroll_; }

    // Handlers tied to context; a later call replaces the earlier handler.
    void onButtonTap(QObject *context, std::function<void()> handler);
    void onContentTap(QObject *context, std::function<void()> handler);

    StatefulButton *button() const { return button_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *detailLabel() const { return detail_; }
    QLabel *imageLabel() const { return image_; }

    // Decides again whether the page shows; runs on every change of the table's rows.
    void reloadEmptyState();

signals:
    void buttonTapped();
    void contentTapped();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    EmptyStatePage(TableView *table, QObject *context, Configure configure);
    void updateButtonVisibility();

    QPointer<TableView> table_;
    QPointer<QObject> context_;
    Configure configure_;
    QLabel *image_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *detail_ = nullptr;
    StatefulButton *button_ = nullptr;
    QMetaObject::Connection buttonHandler_;
    QMetaObject::Connection contentHandler_;
    QColor background_;
    bool display_ = true;
    bool fadeIn_ = false;
    bool allowsScroll_ = true;
    bool pressedOnPage_ = false;
};

} // namespace platform
