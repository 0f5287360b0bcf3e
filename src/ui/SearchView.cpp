/*
 * Builds the search row and turns edits in the field into calls of the owner's callback. A user
 * edit restarts a one-shot timer, and the text is handed over when that timer fires; an emptied
 * field, Escape or the cancel button hands over no filter at once. The timer's id is the state
 * these paths share, with zero meaning that nothing waits, and it is cleared before a report goes
 * out. The widgets are built first, because the rest of the constructor works on them.
 */
#include "ui/SearchView.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QToolButton>

namespace {
Q_LOGGING_CATEGORY(lcSearch, "kelvaron.ui.search")

platform::Clock *searchClock()
{
    // Looked up on each call, so a clock put into the services later is used from the next timer
    // on.
    if (platform::Clock *c = platform::Services::current().clock)
        return c;
    // Built on the first call that finds no service clock, and kept for the life of the process,
    // so the returned pointer stays valid.
    static platform::SystemClock fallback;
    return &fallback;
}

QString colorName(const char *name) { return platform::NamedColors::color(QLatin1String(name)).name(); }
} // namespace

SearchView::SearchView(bool showAddButton, Selection selection, const QString &placeholder, QWidget *parent)
    : QWidget(parent)
{
    // Has to come first: the lines below use the widgets it creates.
    loadFromNib();
    searchBar_->setPlaceholderText(placeholder);
    // A placeholder is gone once the user types: the field keeps it as its name. Owners
    // with a better name set their own.
    searchBar_->setAccessibleName(placeholder);
    buttonAdd_->setAccessibleName(Bundle::localizedString(QStringLiteral("add")));
    cancelButton_->setAccessibleName(Bundle::localizedString(QStringLiteral("clearSearch")));
    selection_ = std::move(selection);
    buttonAdd_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("add"), 17));
    // Keeps the first UTF-16 unit of the glyph text.
    buttonAdd_->setText(platform::IconGlyphs::text(QStringLiteral("add")).left(1));
    // Without an add button the values from loadFromNib stand: the button is hidden and the
    // trailing space is 0 instead of 47.
    if (showAddButton) {
        buttonAdd_->setEnabled(false);
        constraintFromSearchToView_ = addButtonSpace;
        buttonAdd_->show();
    }
    // textEdited reports the user's edits but not a clear() or setText() from code, so emptying
    // the field on a cancel does not come back through this connection.
    connect(searchBar_, &QLineEdit::textEdited, this, &SearchView::searchBarTextDidChange);
    connect(cancelButton_, &QToolButton::clicked, this, &SearchView::searchBarCancelButtonClicked);
    searchBar_->installEventFilter(this);
}

// The waiting callback captures this view, so it is cancelled before the members go.
SearchView::~SearchView() { stopPendingReport(); }

void SearchView::loadFromNib()
{
    setObjectName(QStringLiteral("searchView"));
    contentView_ = new QWidget(this);
    contentView_->setObjectName(QStringLiteral("contentView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(contentView_);

    row_ = new QHBoxLayout(contentView_);
    row_->setContentsMargins(8, 8, 8, 8);
    row_->setSpacing(0);
    searchBar_ = new QLineEdit(contentView_);
    searchBar_->setObjectName(QStringLiteral("searchBar"));
    searchBar_->setClearButtonEnabled(true);
    platform::Accessibility::nameClearButton(searchBar_, Bundle::localizedString(QStringLiteral("clearSearch")));
    searchBar_->setFont(platform::Fonts::systemFont(15));
    searchBar_->setMinimumHeight(36);
    searchBar_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 10px;"
                                             " padding: 0 10px; }")
                                  .arg(colorName("MoreActionBackColor"), colorName("TitleTextColor")));
    const QAction *lens = searchBar_->addAction(
        platform::IconGlyphs::icon(QStringLiteral("autocomplete-mode"), QSize(16, 16),
                                   platform::NamedColors::color(u"DescriptionTextColor"_qs)),
        QLineEdit::LeadingPosition);
    // The lens only marks the field as a search: the field's name says so already.
    platform::Accessibility::install();
    // The field makes a tool button for each of its actions, the clear button included, so the
    // lens is found by the action it carries.
    for (QToolButton *button : searchBar_->findChildren<QToolButton *>()) {
        if (button->defaultAction() == lens)
            platform::Accessibility::setDecorative(button);
    }
    row_->addWidget(searchBar_, 1);

    cancelButton_ = new QToolButton(contentView_);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoRaise(true);
    cancelButton_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("remove"), 17));
    cancelButton_->setText(platform::IconGlyphs::text(QStringLiteral("remove")));
    cancelButton_->setFixedSize(36, 36);
    // Nothing in this class shows the button again; that is left to the owner through
    // setShowsCancelButton.
    cancelButton_->hide();
    row_->addWidget(cancelButton_);

    buttonAdd_ = new QPushButton(contentView_);
    buttonAdd_->setObjectName(QStringLiteral("buttonAdd"));
    buttonAdd_->setFlat(true);
    // The row has no spacing, so this fixed width is what constraintFromSearchToView_ stands for
    // when the button shows.
    buttonAdd_->setFixedSize(addButtonSpace, 36);
    buttonAdd_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }"
                                             " QPushButton:disabled { color: %2; }")
                                  .arg(colorName("MainColor"), colorName("unselectedChackBox")));
    row_->addWidget(buttonAdd_);
    buttonAdd_->hide();
    constraintFromSearchToView_ = 0;
}

// The height is the field's 36 plus the margins of 8 above and below.
QSize SearchView::sizeHint() const { return {320, 52}; }

void SearchView::setShowsCancelButton(bool on) { cancelButton_->setVisible(on); }

bool SearchView::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == searchBar_) {
        // The event is not consumed here, so the field still takes the focus as usual.
        if (e->type() == QEvent::FocusIn)
            searchBarTextDidBeginEditing();
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            searchBarCancelButtonClicked();
            // Consumed, so that a dialog around the view does not close on the same key press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void SearchView::searchBarTextDidBeginEditing() { setShowsCancelButton(false); }

void SearchView::searchBarTextDidChange(const QString &text)
{
    // Each edit starts the wait anew: edits at 0, 200 and 400 ms give one report at 900 ms, with
    // the last text.
    stopPendingReport();
    if (text.isEmpty()) {
        // An emptied field means no filter: there is nothing to wait for, and a report of
        // the text typed before it was emptied must not arrive afterwards.
        report(std::nullopt);
        return;
    }
    timer_ = searchClock()->singleShot(debounceMs, this, [this, text] {
        // Zeroed before the report, so an owner that asks hasPendingReport from its callback hears
        // no, and a fired id is not cancelled later.
        timer_ = 0;
        output(text);
    });
}

void SearchView::output(const QString &text) { report(text.isEmpty() ? std::nullopt : std::optional<QString>(text)); }

void SearchView::searchBarCancelButtonClicked()
{
    // A cancel ends the search: a report still waiting for the typing to pause would
    // bring back the filter the user just dropped.
    stopPendingReport();
    searchBar_->clear();
    setShowsCancelButton(false);
    searchBar_->clearFocus();
    report(std::nullopt);
}

void SearchView::stopPendingReport()
{
    if (timer_)
        searchClock()->cancel(timer_);
    timer_ = 0;
}

void SearchView::report(const std::optional<QString> &text)
{
    // Logs the length and not the text; -1 stands for no filter.
    qCDebug(lcSearch) << "search reports" << (text ? text->size() : -1) << "characters";
    // Calling an empty std::function throws, so an owner that passed none is skipped.
    if (selection_)
        selection_(text);
}
