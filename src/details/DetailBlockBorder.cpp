#include "details/DetailBlockBorder.h"

#include "platform/ui/Color.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kDetailBlockBorderInset = 1;
constexpr int kDetailBlockBorderHeight = 1;

// The line itself: it follows its view's size and lets every touch through.
class BorderLine : public QWidget {
public:
    explicit BorderLine(QWidget *view) : QWidget(view)
    {
        setObjectName(QStringLiteral("bottomBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        view->installEventFilter(this);
        follow();
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == parent() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)) {
            follow();
            raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), platform::Color::fromHexString(QStringLiteral("#cccccc"), 1.0));
    }

private:
    void follow()
    {
        const QWidget *view = parentWidget();
        setGeometry(kDetailBlockBorderInset, view->height() - kDetailBlockBorderHeight, std::max(0, view->width() - 2 * kDetailBlockBorderInset), kDetailBlockBorderHeight);
    }
};

} // namespace

QWidget *DetailBlockBorder::add(QWidget *view) { return new BorderLine(view); }
