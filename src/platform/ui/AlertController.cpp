/*
 * Shows a title, message, text fields, content and action buttons as a centred alert, a bottom
 * sheet or, on a tablet, a popover. The setters store their values and may be called before the
 * view exists; loadView() then builds the widgets and applies what was stored. A change to the
 * actions rebuilds the buttons and places the card again. A button, Escape or a tap outside leads
 * to triggerAction(), which accepts one answer, dismisses the alert and leaves the handler to run
 * after that.
 */
#include "platform/ui/AlertController.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertCard.h"
#include "platform/ui/Device.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ScreensLog.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
// Upper limits: on a narrow screen the card shrinks to leave sheetMargin on both sides, so an area
// 280 wide gives a card of 264.
constexpr int alertWidth = 300;
constexpr int popoverWidth = 304;
constexpr int sheetMargin = 8;

QFrame *makeCard(QWidget *parent, const QString &name)
{
    return new AlertCard(name, parent);
}

QColor alertControllerNamed(const char *name) { return NamedColors::color(QString::fromLatin1(name)); }
} // namespace

AlertController::AlertController(const QString &title, const QString &message, Style style, QObject *parent)
    : ViewController(parent), title_(title), message_(message), style_(style)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

QWidget *AlertController::loadView()
{
    auto *overlay = new QWidget;
    overlay->setObjectName(QStringLiteral("alertOverlay"));
    overlay->setAttribute(Qt::WA_StyledBackground);
    // Resizes, shows, taps and keys of the overlay are handled in eventFilter().
    overlay->installEventFilter(this);

    card_ = makeCard(overlay, QStringLiteral("alertCard"));
    auto *box = new QVBoxLayout(card_);
    box->setContentsMargins(20, 20, 20, 10);
    box->setSpacing(8);
    titleLabel_ = new QLabel(card_);
    titleLabel_->setObjectName(QStringLiteral("alertTitle"));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setWordWrap(true);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(Fonts::named(QStringLiteral("Montserrat-SemiBold"), 17));
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, alertControllerNamed("HeaderTextColor"));
    titleLabel_->setPalette(titlePalette);
    messageLabel_ = new QLabel(card_);
    messageLabel_->setObjectName(QStringLiteral("alertMessage"));
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setFont(Fonts::systemFont(14));
    QPalette messagePalette = messageLabel_->palette();
    messagePalette.setColor(QPalette::WindowText, alertControllerNamed("DescriptionTextColor"));
    messageLabel_->setPalette(messagePalette);
    fieldsBox_ = new QVBoxLayout;
    contentBox_ = new QVBoxLayout;
    buttonsHolder_ = new QWidget(card_);
    buttonsHolder_->setObjectName(QStringLiteral("alertButtons"));
    box->addWidget(titleLabel_);
    box->addWidget(messageLabel_);
    box->addLayout(fieldsBox_);
    box->addLayout(contentBox_, 1);
    box->addSpacing(6);
    box->addWidget(buttonsHolder_);

    cancelCard_ = makeCard(overlay, QStringLiteral("alertCancelCard"));
    new QVBoxLayout(cancelCard_);
    cancelCard_->layout()->setContentsMargins(4, 4, 4, 4);
    // Every AlertCard starts as a focusable alert. This one only holds the cancel button, so it
    // gives up both, leaving one alert to announce and one card to take the focus.
    cancelCard_->setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(cancelCard_, QAccessible::Grouping);
    cancelCard_->hide();

    setAlertTitle(title_);
    // Only one of the two may run, because setMessage() clears the attributed runs.
    if (attributed_.isEmpty())
        setMessage(message_);
    else
        setAttributedMessage(attributed_);
    // Fields added before the view existed have had no parent until now.
    for (const auto &f : fields_)
        if (f) {
            f->setParent(card_);
            fieldsBox_->addWidget(f);
        }
    // A content view controller takes precedence over a plain content widget when both are set.
    if (content_) {
        content_->view()->setParent(card_);
        contentBox_->addWidget(content_->view());
    } else if (contentWidget_) {
        contentWidget_->setParent(card_);
        contentBox_->addWidget(contentWidget_);
    }
    // Earlier calls returned at once for want of a holder, so this one creates the buttons for all
    // actions added so far.
    rebuildButtons();
    return overlay;
}

void AlertController::setAlertTitle(const QString &title)
{
    title_ = title;
    if (titleLabel_) {
        titleLabel_->setText(title);
        titleLabel_->setVisible(!title.isEmpty());
    }
    nameCard();
}

void AlertController::nameCard()
{
    // A screen reader announces the alert by its title, or by its message without one.
    if (!card_)
        return;
    // A pop-up showing only a screen of its own (a pick list) is named by that screen.
    const QString screen = content_ ? content_->title() : QString();
    card_->setAccessibleName(!title_.isEmpty() ? title_ : !message_.isEmpty() ? message_ : screen);
    // With no title the message is already the name, and repeating it as the description would
    // have it read twice.
    card_->setAccessibleDescription(title_.isEmpty() ? QString() : message_);
}

void AlertController::setMessage(const QString &message)
{
    message_ = message;
    // The plain and the attributed message replace each other; the last one set is shown.
    attributed_.clear();
    if (messageLabel_) {
        messageLabel_->setTextFormat(Qt::PlainText);
        messageLabel_->setText(message);
        messageLabel_->setVisible(!message.isEmpty());
    }
    nameCard();
}

void AlertController::setAttributedMessage(const QList<TextRun> &runs)
{
    attributed_ = runs;
    // The plain words are kept as well, since the card's name and the label's visibility depend on
    // them: runs "Delete " and "all" give "Delete all".
    message_.clear();
    for (const TextRun &run : runs)
        message_ += run.first;
    if (!messageLabel_)
        return;
    // The markup is written by QTextDocument from the runs, so no text of a run can become
    // markup of its own.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    cursor.setBlockFormat(centred);
    for (const TextRun &run : runs) {
        // Sizes of a phone's points are our logical pixels; a point size taken as printer
        // points would set the message larger than the title.
        QTextCharFormat format = run.second;
        if (format.hasProperty(QTextFormat::FontPointSize)) {
            const qreal size = format.fontPointSize();
            format.clearProperty(QTextFormat::FontPointSize);
            format.setProperty(QTextFormat::FontPixelSize, qRound(size));
        }
        cursor.insertText(run.first, format);
    }
    // setMessage() puts the label back to plain text, so the format has to be chosen on each
    // change.
    messageLabel_->setTextFormat(Qt::RichText);
    messageLabel_->setText(doc.toHtml());
    messageLabel_->setVisible(!message_.isEmpty());
    nameCard();
}

AlertAction *AlertController::addAction(AlertAction *action)
{
    if (!action)
        return nullptr;
    // A second cancel action is reported but still added. Escape and a tap outside use the first
    // one in the list.
    if (action->style() == AlertAction::Style::Cancel)
        for (AlertAction *a : actions())
            if (a->style() == AlertAction::Style::Cancel)
                qCWarning(lcPlatformScreens) << "alert" << title_ << "gets a second cancel action" << action->title();
    // An action that already has a parent keeps it and may be destroyed before the alert, which is
    // why the list is read through actions(), where entries that are gone are left out.
    if (!action->parent())
        action->setParent(this);
    actions_.append(action);
    // Adding the same action twice connects it only once, so one change does not rebuild the
    // buttons twice.
    connect(action, &AlertAction::changed, this, &AlertController::rebuildButtons, Qt::UniqueConnection);
    rebuildButtons();
    return action;
}

AlertAction *AlertController::addAction(const QString &title, AlertAction::Style style, AlertAction::Handler handler)
{
    return addAction(new AlertAction(title, style, std::move(handler), this));
}

QList<AlertAction *> AlertController::actions() const
{
    QList<AlertAction *> out;
    for (const auto &a : actions_)
        if (a)
            out.append(a);
    return out;
}

// Titles need not be unique; the first match in the order of adding is returned, or null.
AlertAction *AlertController::action(const QString &title) const
{
    for (AlertAction *a : actions())
        if (a->title() == title)
            return a;
    return nullptr;
}

QLineEdit *AlertController::addTextField(const std::function<void(QLineEdit *)> &configure)
{
    if (style_ != Style::Alert) {
        qCWarning(lcPlatformScreens) << "text fields belong on alerts, not on action sheets; none added";
        return nullptr;
    }
    // Before the view is loaded card_ is null and the field has no parent; loadView() moves it
    // into the card.
    auto *field = new QLineEdit(card_);
    // Numbered from 0 in the order of adding: alertTextField0, alertTextField1.
    field->setObjectName(QStringLiteral("alertTextField%1").arg(fields_.size()));
    fields_.append(field);
    if (fieldsBox_)
        fieldsBox_->addWidget(field);
    if (configure)
        configure(field);
    // Runs after configure, so that a placeholder set there can serve as the name and a name set
    // there is kept.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(field->placeholderText());
    return field;
}

QList<QLineEdit *> AlertController::textFields() const
{
    QList<QLineEdit *> out;
    for (const auto &f : fields_)
        if (f)
            out.append(f);
    return out;
}

void AlertController::setContentViewController(ViewController *content)
{
    // The previous content is detached and released before the new one is adopted. Passing null
    // just removes it.
    if (content_) {
        content_->removeFromParentViewController();
        release(content_);
    }
    content_ = content;
    if (!content)
        return;
    adopt(content);
    // Without a view yet, the content waits for loadView() to insert it.
    if (contentBox_) {
        content->view()->setParent(card_);
        contentBox_->addWidget(content->view());
    }
}

void AlertController::setContentWidget(QWidget *widget)
{
    // The alert disposes of the widget it replaces, so a caller must not go on using the old one.
    if (contentWidget_)
        contentWidget_->deleteLater();
    contentWidget_ = widget;
    if (!widget)
        return;
    if (!widget->parent())
        widget->setParent(card_);
    if (contentBox_) {
        widget->setParent(card_);
        contentBox_->addWidget(widget);
    }
}

QList<ViewController *> AlertController::visibleChildViewControllers() const
{
    if (content_)
        return {content_};
    return {};
}

void AlertController::setPopoverSource(QWidget *sourceView, const QRect &sourceRect, bool arrow)
{
    Q_UNUSED(arrow)
    popoverSource_ = sourceView;
    // The rectangle is in the source view's own coordinates. A null one stands for the centre of
    // that view.
    popoverRect_ = sourceRect;
    placeCard();
}

// Worked out on each call and not stored; a sheet on any other device is laid out along the bottom
// edge.
bool AlertController::isPopover() const { return style_ == Style::ActionSheet && Device::isTablet(); }

// Throws away all buttons and makes them anew from the actions, so their order, enabled state and
// arrangement follow the current list. It runs on every change of an action and once more when the
// alert is answered.
void AlertController::rebuildButtons()
{
    if (!buttonsHolder_)
        return;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so the buttons are deleted separately.
    delete buttonsHolder_->layout();
    const auto old = buttonsHolder_->findChildren<QPushButton *>();
    for (QPushButton *b : old)
        delete b;
    const auto oldCancel = cancelCard_->findChildren<QPushButton *>();
    for (QPushButton *b : oldCancel)
        delete b;

    const QList<AlertAction *> all = actions();
    // Two actions sit side by side only while both titles fit their half of the card.
    bool sideBySide = style_ == Style::Alert && all.size() == 2;
    if (sideBySide) {
        const QFontMetrics fm(Fonts::named(QStringLiteral("Montserrat-Bold"), 16));
        // Half of the row less the button's padding: 300 - 40 for the card's side margins - 4 for
        // the gap is 256, half is 128, and 16 less for two paddings of 8 leaves 112. One title
        // wider than that stacks both buttons.
        const int half = (alertWidth - 40 - 4) / 2 - 16;
        for (AlertAction *a : all)
            if (fm.horizontalAdvance(a->title()) > half)
                sideBySide = false;
    }
    QBoxLayout *row = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(buttonsHolder_))
                                 : static_cast<QBoxLayout *>(new QVBoxLayout(buttonsHolder_));
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(4);
    const bool sheetOnPhone = style_ == Style::ActionSheet && !isPopover();
    bool cancelInCard = false;
    for (AlertAction *a : all) {
        const bool cancel = a->style() == AlertAction::Style::Cancel;
        if (cancel && isPopover())
            continue;   // a tap outside the popover stands for it
        // On a phone's action sheet the cancel button gets the separate card below the others; in
        // an alert it stays in the row.
        QWidget *holder = cancel && sheetOnPhone ? static_cast<QWidget *>(cancelCard_) : buttonsHolder_;
        auto *button = new QPushButton(a->title(), holder);
        button->setObjectName(QStringLiteral("alertAction"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        // After the answer the buttons stay in place but are greyed out while the alert goes away.
        button->setEnabled(a->isEnabled() && !answered_);
        const QColor ink = a->style() == AlertAction::Style::Destructive ? alertControllerNamed("AlertBackColor") : alertControllerNamed("MainColor");
        // The hover and pressed backgrounds are the text colour at about 10 and 19 percent
        // opacity. They are written as HexArgb below because the plain name() would drop the
        // alpha.
        QColor wash = ink;
        wash.setAlpha(26);
        QColor pressedWash = ink;
        pressedWash.setAlpha(48);
        const QString sheet = QStringLiteral("QPushButton { color: %1; font-size: 16px; font-weight: %2; border: none;"
                                             " border-radius: 10px; background: transparent; min-height: 44px;"
                                             " padding: 0 8px; }"
                                             "QPushButton:hover, QPushButton:focus { background-color: %3; }"
                                             "QPushButton:pressed { background-color: %4; }"
                                             "QPushButton:disabled { color: %5; }")
                                  .arg(ink.name(), cancel || a == preferred_ ? QStringLiteral("700") : QStringLiteral("500"),
                                       wash.name(QColor::HexArgb), pressedWash.name(QColor::HexArgb),
                                       alertControllerNamed("DescriptionTextColor").name());
        button->setStyleSheet(sheet);
        // The button does not own its action, so a click after the action was destroyed does
        // nothing.
        QPointer<AlertAction> guard(a);
        connect(button, &QPushButton::clicked, this, [this, guard] {
            if (guard)
                triggerAction(guard.data());
        });
        if (holder == cancelCard_) {
            cancelCard_->layout()->addWidget(button);
            cancelInCard = true;
        } else {
            row->addWidget(button);
        }
        button->show();   // a layout would only show it on the next turn
    }
    // The holder can be empty, as in a popover whose only action is the cancel one; it is hidden
    // so that it takes no room.
    buttonsHolder_->setVisible(!row->isEmpty());
    cancelCard_->setVisible(cancelInCard && sheetOnPhone);
    // A different set of buttons changes the height of the card.
    placeCard();
}

// Computes the position from scratch out of the overlay's size, the style and the current
// contents, so it can be called after any change. It does nothing until the view is loaded.
void AlertController::placeCard()
{
    if (!card_ || !isViewLoaded())
        return;
    QWidget *overlay = view();
    const QRect area = overlay->rect();
    const bool popover = isPopover();
    overlay->setStyleSheet(popover ? QStringLiteral("#alertOverlay { background: transparent; }")
                                   : QStringLiteral("#alertOverlay { background-color: rgba(9, 20, 40, 110); }"));
    // Wrapped labels grow taller as the card gets narrower, so the height is asked for at the
    // width really used; the size hint serves only layouts without that dependence.
    auto heightFor = [](QWidget *w, int width) {
        QLayout *l = w->layout();
        return l && l->hasHeightForWidth() ? l->totalHeightForWidth(width) : w->sizeHint().height();
    };
    if (style_ == Style::Alert) {
        // In an area 390 wide the card keeps its 300 and starts at x = 194 - 150 = 44. Contents
        // too tall for the area are capped to it, less the margins.
        const int w = qMin(alertWidth, area.width() - 2 * sheetMargin);
        const int h = qMin(heightFor(card_, w), area.height() - 2 * sheetMargin);
        card_->setGeometry(QRect(area.center().x() - w / 2, area.center().y() - h / 2, w, h));
    } else if (!popover) {
        const int w = area.width() - 2 * sheetMargin;
        // QRect::bottom() is the last row inside, hence the + 1 below. In an area 800 high this is
        // 791; a cancel card 52 high covers rows 740 to 791, and the main card then ends at 731,
        // leaving a gap of 8.
        int bottom = area.bottom() - sheetMargin;
        // Asks whether the card would show within the overlay; isVisible() would be false as long
        // as the overlay itself is not shown.
        if (cancelCard_->isVisibleTo(overlay)) {
            const int ch = heightFor(cancelCard_, w);
            cancelCard_->setGeometry(QRect(sheetMargin, bottom - ch + 1, w, ch));
            bottom -= ch + sheetMargin;
        }
        const int h = qMin(heightFor(card_, w), bottom - sheetMargin);
        card_->setGeometry(QRect(sheetMargin, bottom - h + 1, w, h));
    } else {
        // Without a source view the popover is centred in the overlay.
        QPoint anchor = area.center();
        QRect source;
        if (popoverSource_) {
            // The zero size marks a point without height, so the popover is centred on it below
            // instead of being hung under an edge.
            source = popoverRect_.isNull() ? QRect(popoverSource_->rect().center(), QSize(0, 0)) : popoverRect_;
            // Goes through screen coordinates because the source view need not be inside the
            // overlay.
            const QPoint topLeft = overlay->mapFromGlobal(popoverSource_->mapToGlobal(source.topLeft()));
            source.moveTopLeft(topLeft);
            anchor = source.center();
        }
        const int w = qMin(popoverWidth, area.width() - 2 * sheetMargin);
        const int h = qMin(heightFor(card_, w), area.height() - 2 * sheetMargin);
        int x = anchor.x() - w / 2;
        int y = source.isValid() && source.height() > 0 ? source.bottom() + 4 : anchor.y() - h / 2;
        // No room below, so the card flips above the source. With an area 800 high, a source from
        // 700 to 739 and a card of 200, y is first 743; 943 passes 791, so y becomes 700 - 4 - 200
        // = 496. Without a source height the card rests on the bottom margin.
        if (y + h > area.bottom() - sheetMargin)
            y = (source.isValid() && source.height() > 0 ? source.top() - 4 : area.bottom() - sheetMargin) - h;
        // Sources near an edge would push the card off the screen, and a tall card flipped upwards
        // could start above the top. It is pulled back inside the margins, even if it then covers
        // the source.
        x = qBound(sheetMargin, x, area.width() - sheetMargin - w);
        y = qBound(sheetMargin, y, qMax(sheetMargin, area.height() - sheetMargin - h));
        card_->setGeometry(QRect(x, y, w, h));
    }
    card_->raise();
}

void AlertController::viewDidAppear(bool animated)
{
    // The focus is moved only if it is outside the card's children, so a text field that already
    // has it keeps it.
    ViewController::viewDidAppear(animated);
    // The keyboard stays with the alert while it is up.
    if (card_ && !card_->isAncestorOf(QApplication::focusWidget()))
        card_->setFocus(Qt::OtherFocusReason);
}

bool AlertController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view()) {
        switch (event->type()) {
        case QEvent::Resize:
            placeCard();
            break;
        case QEvent::Show:
            // Geometry worked out before the overlay was shown may be based on an older size.
            placeCard();
            // The keyboard stays with the alert while it is up.
            if (card_ && !card_->isAncestorOf(QApplication::focusWidget()))
                card_->setFocus(Qt::OtherFocusReason);
            break;
        case QEvent::MouseButtonRelease:
            tappedOutside();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                // The key is consumed only when there is a cancel action, even if escapePressed()
                // then refuses it; otherwise it goes on to the base class.
                for (AlertAction *a : actions())
                    if (a->style() == AlertAction::Style::Cancel)
                        return escapePressed(), true;
            }
            break;
        default:
            break;
        }
    }
    return ViewController::eventFilter(watched, event);
}

// Without a check set, leaving is allowed. Only Escape and taps outside ask this; pressing a
// button does not.
bool AlertController::mayDismissAside() const { return !dismissalCheck_ || dismissalCheck_(); }

void AlertController::escapePressed()
{
    if (answered_ || !mayDismissAside())
        return;
    // The first cancel action ends the search, and triggerAction() refuses it if it is disabled.
    for (AlertAction *a : actions())
        if (a->style() == AlertAction::Style::Cancel) {
            triggerAction(a);
            return;
        }
}

void AlertController::tappedOutside()
{
    // A plain alert ignores taps outside and has to be answered.
    if (style_ != Style::ActionSheet || answered_ || !mayDismissAside())
        return;
    // A cancel action receives the tap as if pressed, so its handler runs. A phone's sheet without
    // one stays up.
    for (AlertAction *a : actions())
        if (a->style() == AlertAction::Style::Cancel) {
            triggerAction(a);
            return;
        }
    if (isPopover())   // a popover always goes away on a tap outside
        dismiss(true);
}

bool AlertController::triggerAction(const QString &title)
{
    // Disabled actions are passed over, so an enabled one with the same title further on can still
    // be triggered.
    for (AlertAction *a : actions())
        if (a->title() == title && a->isEnabled())
            return triggerAction(a);
    return false;
}

bool AlertController::triggerAction(AlertAction *action)
{
    // Refuses null, a disabled action, one that is not in this alert, and anything after the first
    // answer or once the dismissal has begun.
    if (!action || !action->isEnabled() || answered_ || !actions().contains(action) || isBeingDismissed())
        return false;
    // Set before the rebuild, which reads it to disable the buttons, and before the dismissal, so
    // a second press meanwhile is refused.
    answered_ = true;
    rebuildButtons();
    // The handler runs later, from the dismissal's callback, and the action may be destroyed by
    // then; in that case nothing is called.
    QPointer<AlertAction> guard(action);
    dismiss(true, [guard] {
        if (guard && guard->handler())
            guard->handler()(guard.data());
    });
    // True means that the answer was accepted, not that the handler has already run.
    return true;
}

AlertController *AlertController::topAlert(Window *window)
{
    // Null stands for the key window; if there is none either, the result is null.
    if (!window)
        window = Window::keyWindow();
    if (!window)
        return nullptr;
    const auto layers = window->layers();
    // Searches from the last layer back and skips alerts on their way out, so an alert just
    // answered does not hide another one beneath it.
    for (qsizetype i = layers.size() - 1; i >= 0; --i)
        if (auto *alert = qobject_cast<AlertController *>(layers[i]))
            if (!alert->isBeingDismissed())
                return alert;
    return nullptr;
}

} // namespace platform
