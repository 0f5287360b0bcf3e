#include "platform/ui/PainterImageEditor.h"

#include "platform/ui/Style.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

#include <memory>

namespace platform {

namespace {

// The picture as edited so far, scaled into the widget; a drag draws a line on the picture
// itself. Every step keeps the picture before it, for undo.
class EditCanvas : public QWidget {
public:
    explicit EditCanvas(const QImage &image, QWidget *parent) : QWidget(parent), image_(image)
    {
        setMinimumSize(240, 240);
        setCursor(Qt::CrossCursor);
    }

    QImage image() const { return image_; }
    bool canUndo() const { return !steps_.isEmpty(); }

    void rotate()
    {
        steps_.append(image_);
        image_ = image_.transformed(QTransform().rotate(90));
        update();
    }

    void undo()
    {
        if (steps_.isEmpty())
            return;
        image_ = steps_.takeLast();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(shownRect(), image_);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || image_.isNull())
            return;
        steps_.append(image_);
        last_ = toImage(event->position());
        drawing_ = true;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!drawing_)
            return;
        const QPointF next = toImage(event->position());
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, qMax(3.0, image_.width() / 150.0), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(last_, next);
        last_ = next;
        update();
    }

    void mouseReleaseEvent(QMouseEvent *) override { drawing_ = false; }

private:
    QRectF shownRect() const
    {
        if (image_.isNull())
            return {};
        QSizeF size = image_.size();
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }

    QPointF toImage(const QPointF &point) const
    {
        const QRectF shown = shownRect();
        if (shown.isEmpty())
            return {};
        return QPointF((point.x() - shown.x()) * image_.width() / shown.width(),
                       (point.y() - shown.y()) * image_.height() / shown.height());
    }

    QImage image_;
    QList<QImage> steps_;
    QPointF last_;
    bool drawing_ = false;
};

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

} // namespace

void PainterImageEditor::edit(QWidget *parent, const QImage &image, const Texts &texts, Edited done)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("imageEditor"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->resize(parent ? parent->window()->size() : QSize(390, 700));
    auto *canvas = new EditCanvas(image, dialog);
    canvas->setObjectName(QStringLiteral("imageEditorCanvas"));
    auto *rotate = button(QStringLiteral("rotate"), texts.rotate, dialog);
    auto *undo = button(QStringLiteral("undo"), texts.undo, dialog);
    auto *cancel = button(QStringLiteral("cancel"), texts.cancel, dialog);
    auto *finish = button(QStringLiteral("done"), texts.done, dialog);
    Style::setRole(finish, Style::Role::Primary);
    Style::setRole(cancel, Style::Role::Secondary);

    auto *tools = new QHBoxLayout;
    tools->addWidget(rotate);
    tools->addWidget(undo);
    tools->addStretch(1);
    auto *answers = new QHBoxLayout;
    answers->addWidget(cancel);
    answers->addWidget(finish);
    auto *column = new QVBoxLayout(dialog);
    column->addLayout(tools);
    column->addWidget(canvas, 1);
    column->addLayout(answers);

    auto answered = std::make_shared<bool>(false);
    QObject::connect(rotate, &QPushButton::clicked, canvas, [canvas] { canvas->rotate(); });
    QObject::connect(undo, &QPushButton::clicked, canvas, [canvas] { canvas->undo(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(finish, &QPushButton::clicked, dialog, [dialog, canvas, done, answered] {
        *answered = true;
        const QImage edited = canvas->image();
        dialog->accept();
        done(edited);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done, answered] {
        if (!*answered)
            done(std::nullopt);
    });
    dialog->open();
}

} // namespace platform
