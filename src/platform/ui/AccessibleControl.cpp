#include "platform/ui/AccessibleControl.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/SiteHtmlDocument.h"
#include "platform/ui/TableViewCell.h"

#include <QAbstractButton>
#include <QLabel>

namespace platform {

namespace {
QString plainText(const QLabel *label)
{
    if (Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::RichText) {
        // A label's text is often the site's: read as the label's words only.
        SiteHtmlDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText().simplified();
    }
    return label->text().simplified();
}

// A row is read as the texts it shows, in the order they were made (title, message, date).
QString rowText(const QWidget *row)
{
    QStringList parts;
    for (const QLabel *label : row->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(row) || Accessibility::isDecorative(label))
            continue;
        const QString text = label->accessibleName().isEmpty() ? plainText(label) : label->accessibleName();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(", "));
}
} // namespace

AccessibleControl::AccessibleControl(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

QAccessible::Role AccessibleControl::role() const
{
    const QAccessible::Role set = Accessibility::role(widget());
    return set == QAccessible::NoRole ? QAccessibleWidget::role() : set;
}

bool AccessibleControl::acts() const
{
    switch (role()) {
    case QAccessible::Button:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::CheckBox:
    case QAccessible::ListItem:
        return widget()->isEnabled();
    default:
        return false;
    }
}

QString AccessibleControl::text(QAccessible::Text t) const
{
    QString out = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !out.isEmpty())
        return out;
    if (auto *label = qobject_cast<const QLabel *>(widget()))
        return plainText(label);
    if (role() == QAccessible::ListItem)
        return rowText(widget());
    if (role() == QAccessible::List || role() == QAccessible::Document)
        return Accessibility::screenName(widget());
    if (auto *button = qobject_cast<const QAbstractButton *>(widget()))
        return QString(button->text()).remove(u'&');
    // A container made a button (a tappable row of labels) is read by what it shows.
    const QString shown = role() == QAccessible::Button ? rowText(widget()) : QString();
    return shown.isEmpty() ? widget()->toolTip() : shown;
}

QAccessible::State AccessibleControl::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget())) {
        if (button->isCheckable()) {
            s.checkable = role() != QAccessible::PageTab;
            s.checked = button->isChecked() && role() != QAccessible::PageTab;
            s.selectable = role() == QAccessible::PageTab;
            s.selected = button->isChecked() && role() == QAccessible::PageTab;
        }
    }
    // A tab drawn by a widget of its own says whether it is the chosen one.
    if (role() == QAccessible::PageTab && !qobject_cast<const QAbstractButton *>(widget())) {
        const QVariant selected = widget()->property("selected");
        if (selected.isValid()) {
            s.selectable = true;
            s.selected = selected.toBool();
        }
    }
    if (const std::optional<bool> checked = Accessibility::checked(widget())) {
        s.checkable = true;
        s.checked = *checked;
    }
    if (role() == QAccessible::Link)
        s.linked = true;
    if (auto *cell = qobject_cast<const TableViewCell *>(widget())) {
        s.selectable = true;
        s.selected = cell->isSelected();
    }
    return s;
}

QStringList AccessibleControl::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (acts() && !names.contains(QAccessibleActionInterface::pressAction()))
        names.prepend(QAccessibleActionInterface::pressAction());
    return names;
}

void AccessibleControl::doAction(const QString &actionName)
{
    if (actionName == QAccessibleActionInterface::pressAction() && acts()) {
        if (auto *cell = qobject_cast<TableViewCell *>(widget()))
            cell->activate();
        else
            Accessibility::press(widget());
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace platform
