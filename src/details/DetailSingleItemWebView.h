#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;

namespace platform {
class NavigationController;
class SRCopyableLabel;
class ViewController;
} // namespace platform

namespace Ui {
class DetailSingleItemWebView;
}

// A request field whose value is HTML: the row shows the field's title; a tap opens the
// value as a page over the whole screen, with a back button that closes it.
class DetailSingleItemWebView : public QWidget {
    Q_OBJECT
public:
    DetailSingleItemWebView(const QString &title, const QString &htmlString, platform::ViewController *viewController,
                            QWidget *parent = nullptr);
    ~DetailSingleItemWebView() override;

    QWidget *containerView() const;
    platform::SRCopyableLabel *labelFieldTitle() const;
    QString htmlString;
    QPointer<platform::ViewController> viewController;

    // The page opened by the last tap, while it is shown.
    platform::NavigationController *page() const { return page_; }
    void containerViewPressed();
    void goBack();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<Ui::DetailSingleItemWebView> ui_;
    QWidget *container_ = nullptr;
    QPointer<platform::NavigationController> page_;
};
