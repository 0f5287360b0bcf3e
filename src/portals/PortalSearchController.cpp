#include "portals/PortalSearchController.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewController.h"
#include "portals/PortalSearchResults.h"
#include "site/Bundle.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

QString portalSearchControllerLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

} // namespace

PortalSearchController::PortalSearchController(platform::ViewController *owner, QBoxLayout *column, QWidget *content)
    : QObject(owner), content_(content)
{
    QWidget *host = column->parentWidget();
    header_ = new QWidget(host);
    header_->setObjectName(QStringLiteral("portalSearchHeader"));
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    field_ = new QLineEdit(header_);
    field_->setObjectName(QStringLiteral("portalSearchBar"));
    field_->setPlaceholderText(portalSearchControllerLocalized("whatDoYouNeedHelpWith"));
    // A placeholder alone is no name for a screen reader.
    field_->setAccessibleName(portalSearchControllerLocalized("whatDoYouNeedHelpWith"));
    field_->setClearButtonEnabled(true);
    platform::Accessibility::nameClearButton(field_, portalSearchControllerLocalized("clearSearch"));
    field_->setMinimumHeight(36);
    platform::Style::setRole(field_, platform::Style::Role::Field);
    field_->installEventFilter(this);
    row->addWidget(field_, 1);
    cancel_ = new QPushButton(portalSearchControllerLocalized("cancel"), header_);
    cancel_->setObjectName(QStringLiteral("portalSearchCancel"));
    cancel_->setFlat(true);
    platform::Style::setRole(cancel_, platform::Style::Role::Link);
    cancel_->hide();
    row->addWidget(cancel_);
    const int at = qMax(0, column->indexOf(content));
    column->insertWidget(at, header_);

    platform::Application *app = platform::Application::instance();
    results_ = app ? app->screens().instantiateAs<PortalSearchResults>(QStringLiteral("portalSearchResults")) : nullptr;
    if (results_) {
        results_->parentUIViewController = owner;
        owner->addChildViewController(results_);
        QWidget *resultsView = results_->view();
        // The field above stands in for the results screen's own search header.
        if (auto *own = resultsView->findChild<QWidget *>(QStringLiteral("searchHeader")))
            own->hide();
        resultsView->hide();
        column->insertWidget(column->indexOf(content) + 1, resultsView, 1);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), resultsView);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, &PortalSearchController::end);
    }
    connect(field_, &QLineEdit::textChanged, this, &PortalSearchController::textChanged);
    connect(cancel_, &QPushButton::clicked, this, &PortalSearchController::end);
}

PortalSearchResults *PortalSearchController::searchResultsController() const { return results_.data(); }

void PortalSearchController::textChanged(const QString &text)
{
    if (!results_)
        return;
    if (text.isEmpty()) {
        // An emptied field drops what the results screen was still waiting for.
        results_->searchBarCancelButtonClicked();
        setActive(false);
        return;
    }
    setActive(true);
    results_->searchBar->setText(text);
}

void PortalSearchController::end()
{
    {
        const QSignalBlocker quiet(field_);
        field_->clear();
    }
    if (results_)
        results_->searchBarCancelButtonClicked();
    setActive(false);
    field_->clearFocus();
}

void PortalSearchController::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    cancel_->setVisible(active);
    if (content_)
        content_->setVisible(!active);
    if (results_)
        results_->view()->setVisible(active);
    emit activeChanged(active);
}

bool PortalSearchController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && (active_ || !field_->text().isEmpty())) {
        end();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
