#include "UiDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTextDocument>

namespace {

QString shownText(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text().remove(QLatin1Char('&'));
    if (auto *l = qobject_cast<QLabel *>(w))
    {
        if (l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text())))
            return l->text();
        QTextDocument doc;
        doc.setHtml(l->text());
        return doc.toPlainText();
    }
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return {};
}

bool hasText(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w);
}

} // namespace

QList<QWidget *> UiDriver::findAllByText(QWidget *root, const QString &text)
{
    QList<QWidget *> out;
    if (!root)
        return out;
    const auto all = root->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (w->isVisible() && hasText(w) && shownText(w) == text)
            out.append(w);
    return out;
}

QWidget *UiDriver::findByText(QWidget *root, const QString &text)
{
    const auto all = findAllByText(root, text);
    return all.isEmpty() ? nullptr : all.last();
}

QStringList UiDriver::visibleTexts(QWidget *root)
{
    QStringList out;
    if (!root)
        return out;
    const auto all = root->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (w->isVisible() && hasText(w) && !shownText(w).isEmpty())
            out.append(shownText(w));
    return out;
}

bool UiDriver::click(QWidget *widget)
{
    return widget && click(widget, widget->rect().center());
}

bool UiDriver::click(QWidget *widget, const QPoint &pos)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    return true;
}

QString UiDriver::focusedButtonName()
{
    QWidget *focused = QApplication::focusWidget();
    QAccessibleInterface *face = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    if (!face || face->role() != QAccessible::Button)
        return {};
    return face->text(QAccessible::Name);
}

bool UiDriver::drawsColor(QWidget *widget, const QRect &area, const QColor &color)
{
    if (!widget)
        return false;
    const QImage shot = widget->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40
                && std::abs(c.blue() - color.blue()) < 40)
                return true;
        }
    return false;
}

bool UiDriver::clickText(QWidget *root, const QString &text) { return click(findByText(root, text)); }

bool UiDriver::type(QWidget *widget, const QString &text)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    // ASCII goes key by key, as a keyboard types it; everything else (emoji, other
    // scripts, combining marks) is committed as an input method gives it, in runs.
    qsizetype start = 0;
    const auto isKey = [](QChar c) { return c.unicode() < 0x80; };
    while (start < text.size()) {
        const bool keys = isKey(text[start]);
        qsizetype end = start;
        while (end < text.size() && isKey(text[end]) == keys)
            ++end;
        const QString run = text.mid(start, end - start);
        if (keys) {
            QTest::keyClicks(widget, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QCoreApplication::sendEvent(widget, &commit);
        }
        start = end;
    }
    return true;
}

void UiDriver::swipe(QWidget *widget, const QPoint &from, const QPoint &to, int steps)
{
    if (!widget)
        return;
    steps = qMax(1, steps);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

void UiDriver::dragFromLeftEdge(QWidget *view)
{
    if (!view)
        return;
    const int y = view->height() / 2;
    QWidget *under = view->childAt(QPoint(10, y));
    if (!under)
        under = view;
    const auto at = [&](int x) { return under->mapFrom(view, QPoint(x, y)); };
    QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, at(10));
    for (int x : {30, 50, 70})
        QTest::mouseMove(under, at(x));
    QTest::mouseRelease(under, Qt::LeftButton, Qt::NoModifier, at(70));
}

bool UiDriver::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool UiDriver::grab(QWidget *widget, const QString &path)
{
    if (!widget)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return widget->grab().save(path, "PNG");
}

QAccessibleInterface *UiDriver::findAccessible(QAccessibleInterface *iface, const QString &name)
{
    if (!iface || iface->state().invisible)
        return nullptr;
    if (iface->text(QAccessible::Name) == name)
        return iface;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *found = findAccessible(iface->child(i), name))
            return found;
    return nullptr;
}
