#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextCharFormat>

#include <functional>

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace platform {

class Window;

// An alert or an action sheet, presented like any screen over the whole window. Title and
// message are plain text (never markup). Tapping an enabled action dismisses the alert and
// then runs the action's handler; nothing waits in a nested event loop.
//
// An action sheet sits at the bottom on a phone; on a tablet it is a popover at its anchor
// (the window's centre when none is set), and a tap outside it counts as its cancel action.
class AlertController : public ViewController {
    Q_OBJECT
public:
    enum class Style { Alert, ActionSheet };
    Q_ENUM(Style)
    using TextRun = QPair<QString, QTextCharFormat>;

    AlertController(const QString &title, const QString &message, Style style = Style::Alert,
                    QObject *parent = nullptr);

    QString alertTitle() const { return title_; }
    void setAlertTitle(const QString &title);
    QString message() const { return message_; }
    void setMessage(const QString &message);
    // A message of styled runs; each run's text is shown as it stands.
    void setAttributedMessage(const QList<TextRun> &runs);
    Style preferredStyle() const { return style_; }

    AlertAction *addAction(AlertAction *action);
    AlertAction *addAction(const QString &title, AlertAction::Style style = AlertAction::Style::Default,
                           AlertAction::Handler handler = {});
    QList<AlertAction *> actions() const;
    AlertAction *action(const QString &title) const;
    void setPreferredAction(AlertAction *action) { preferred_ = action; }
    AlertAction *preferredAction() const { return preferred_; }

    // Text fields exist on alerts only; configure runs at once with the new field.
    QLineEdit *addTextField(const std::function<void(QLineEdit *)> &configure = {});
    QList<QLineEdit *> textFields() const;

    // Something shown between the message and the actions: a screen (a pick list, say) or
    // a plain widget. The alert owns it.
    void setContentViewController(ViewController *content);
    ViewController *contentViewController() const { return content_; }
    void setContentWidget(QWidget *widget);

    // Where a tablet's action sheet points: a rectangle in sourceView (its centre when the
    // rectangle is empty); without a view, the window's centre.
    void setPopoverSource(QWidget *sourceView, const QRect &sourceRect = {}, bool arrow = false);
    // Whether this sheet shows as a popover now (tablet, action sheet).
    bool isPopover() const;
    QFrame *card() const { return card_; }

    // Asked before a tap beside the alert or Escape answers it with its cancel action (or
    // closes a popover): false keeps the alert up, for instance while the asker puts a
    // question of its own. The action buttons are never asked.
    using DismissalCheck = std::function<bool()>;
    void setDismissalCheck(DismissalCheck check) { dismissalCheck_ = std::move(check); }

    // As a tap on the action's button: false when there is no such enabled action or the
    // alert already answered.
    bool triggerAction(const QString &title);
    bool triggerAction(AlertAction *action);

    // The alert on top of window (the key window by default), if any.
    static AlertController *topAlert(Window *window = nullptr);

protected:
    QWidget *loadView() override;
    QList<ViewController *> visibleChildViewControllers() const override;
    bool animatesPresentation() const override { return false; }
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildButtons();
    void placeCard();
    void nameCard();
    void tappedOutside();
    void escapePressed();
    bool mayDismissAside() const;

    QString title_;
    QString message_;
    QList<TextRun> attributed_;
    Style style_;
    QList<QPointer<AlertAction>> actions_;
    QPointer<AlertAction> preferred_;
    QList<QPointer<QLineEdit>> fields_;
    QPointer<ViewController> content_;
    QPointer<QWidget> contentWidget_;
    QPointer<QWidget> popoverSource_;
    QRect popoverRect_;
    bool answered_ = false;
    DismissalCheck dismissalCheck_;

    QFrame *card_ = nullptr;
    QFrame *cancelCard_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLabel *messageLabel_ = nullptr;
    QVBoxLayout *fieldsBox_ = nullptr;
    QVBoxLayout *contentBox_ = nullptr;
    QWidget *buttonsHolder_ = nullptr;
};

} // namespace platform
