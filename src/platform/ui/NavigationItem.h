#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

class BarButtonItem;

// What a screen shows in the navigation bar while it is on top: its title (or a widget in
// place of the title), buttons on either side, and how the back button reads.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString &title);
    QWidget *titleView() const { return titleView_; }
    void setTitleView(QWidget *view);

    QList<BarButtonItem *> leftBarButtonItems() const;
    BarButtonItem *leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem *item);   // nullptr clears
    void setLeftBarButtonItems(const QList<BarButtonItem *> &items);
    QList<BarButtonItem *> rightBarButtonItems() const;
    BarButtonItem *rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItem *item);
    void setRightBarButtonItems(const QList<BarButtonItem *> &items);

    // The title the back button shows on the screen pushed above this one; empty: the title.
    QString backButtonTitle() const { return backButtonTitle_; }
    void setBackButtonTitle(const QString &title);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    // Left items normally replace the back button; with this they stand beside it.
    bool leftItemsSupplementBackButton() const { return leftItemsSupplementBackButton_; }
    void setLeftItemsSupplementBackButton(bool supplement);

signals:
    void changed();

private:
    void watch(const QList<BarButtonItem *> &items);
    static QList<BarButtonItem *> alive(const QList<QPointer<BarButtonItem>> &items);

    QString title_;
    QPointer<QWidget> titleView_;
    QList<QPointer<BarButtonItem>> left_;
    QList<QPointer<BarButtonItem>> right_;
    QString backButtonTitle_;
    bool hidesBackButton_ = false;
    bool leftItemsSupplementBackButton_ = false;
};

} // namespace platform
