#include "platform/ui/AccessibilityAudit.h"

#include <QAccessible>
#include <QWidget>

namespace platform {

namespace {

// Icon fonts draw their pictures from the private use area: such a "text" says nothing.
bool says(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace() && c.category() != QChar::Other_PrivateUse && !c.isSurrogate())
            return true;
    }
    return false;
}

bool acts(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// The named objects the problem sits in, nearest last, so that a report leads to its source.
QString placeOf(const QObject *owner)
{
    QStringList names;
    for (const QObject *up = owner ? owner->parent() : nullptr; up && names.size() < 3; up = up->parent()) {
        if (!up->objectName().isEmpty())
            names.prepend(up->objectName());
    }
    return names.join(u'/');
}

QString describe(QAccessibleInterface *iface, const QString &why)
{
    QObject *o = iface->object();
    QAccessibleInterface *parent = iface->parent();
    QObject *owner = o ? o : (parent ? parent->object() : nullptr);
    return QStringLiteral("%1 \"%2\" in %3 (role %4, shows \"%5\"): %6")
        .arg(owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("?"),
             owner ? owner->objectName() : QString(), placeOf(owner))
        .arg(int(iface->role()))
        .arg(iface->text(QAccessible::Value).left(30), why);
}

bool isPicture(QAccessibleInterface *iface)
{
    if (iface->role() == QAccessible::Graphic)
        return true;
    // A glyph of an icon font shown as a text is a picture too.
    if (iface->role() != QAccessible::StaticText || !iface->object())
        return false;
    const QString shown = iface->object()->property("text").toString();
    return !shown.trimmed().isEmpty() && !says(shown);
}

void collect(QAccessibleInterface *iface, QStringList &problems)
{
    if (!iface || iface->state().invisible)
        return;
    const QString name = iface->text(QAccessible::Name);
    if (iface->state().focusable || acts(iface)) {
        const QAccessible::Role role = iface->role();
        const bool roleless = role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane
            || role == QAccessible::Grouping;
        if (roleless)
            problems << describe(iface, QStringLiteral("a control without a role"));
        else if (!says(name))
            problems << describe(iface, QStringLiteral("a control without a name"));
    } else if (isPicture(iface) && !says(name)) {
        problems << describe(iface, QStringLiteral("a picture without a name, not marked decorative"));
    }
    // A web page's content is the site's, and its accessible objects come from the web engine,
    // which is built without type information: they are not ours to walk.
    if (iface->object() && iface->object()->inherits("QWebEngineView"))
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), problems);
}

} // namespace

QStringList AccessibilityAudit::unnamed(QWidget *window)
{
    QStringList problems;
    collect(QAccessible::queryAccessibleInterface(window), problems);
    return problems;
}

} // namespace platform
