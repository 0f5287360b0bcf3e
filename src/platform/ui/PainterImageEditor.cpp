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

#include <functional>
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
    // While cropping, a drag marks the part to keep instead of drawing; letting go keeps it.
    void setCropping(bool cropping)
    {
        cropping_ = cropping;
        selection_ = {};
        update();
    }
    std::function<void()> cropped;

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
        if (!selection_.isEmpty()) {
            const QRectF shown = shownRect();
            const qreal scale = shown.width() / image_.width();
            const QRectF marked(shown.topLeft() + selection_.topLeft() * scale, selection_.size() * scale);
            painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
            painter.drawRect(marked);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || image_.isNull())
            return;
        last_ = toImage(event->position());
        drawing_ = true;
        if (cropping_) {
            anchor_ = last_;
            selection_ = {};
            return;
        }
        steps_.append(image_);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!drawing_)
            return;
        if (cropping_) {
            selection_ = QRectF(anchor_, toImage(event->position())).normalized().intersected(QRectF(image_.rect()));
            update();
            return;
        }
        const QPointF next = toImage(event->position());
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, qMax(3.0, image_.width() / 150.0), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(last_, next);
        last_ = next;
        update();
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        const bool wasCropping = drawing_ && cropping_;
        drawing_ = false;
        if (!wasCropping)
            return;
        const QRect keep = selection_.toAlignedRect().intersected(image_.rect());
        selection_ = {};
        // A click or a sliver is no crop: the picture stays as it is.
        if (keep.width() < 2 || keep.height() < 2) {
            update();
            return;
        }
        steps_.append(image_);
        image_ = image_.copy(keep);
        cropping_ = false;
        update();
        if (cropped)
            cropped();
    }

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
    QPointF anchor_;
    QRectF selection_;
    bool drawing_ = false;
    bool cropping_ = false;
};

QPushButton *painterImageEditorButton(const QString &name, const QString &text, QWidget *parent)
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
    auto *rotate = painterImageEditorButton(QStringLiteral("rotate"), texts.rotate, dialog);
    auto *crop = painterImageEditorButton(QStringLiteral("crop"), texts.crop, dialog);
    crop->setCheckable(true);
    auto *undo = painterImageEditorButton(QStringLiteral("undo"), texts.undo, dialog);
    auto *cancel = painterImageEditorButton(QStringLiteral("cancel"), texts.cancel, dialog);
    auto *finish = painterImageEditorButton(QStringLiteral("done"), texts.done, dialog);
    Style::setRole(finish, Style::Role::Primary);
    Style::setRole(cancel, Style::Role::Secondary);

    // The tools keep to a phone's width in every language: little room around their texts.
    for (QPushButton *tool : {rotate, crop, undo})
        tool->setStyleSheet(QStringLiteral("padding-left: 8px; padding-right: 8px;"));
    auto *tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addWidget(rotate);
    tools->addWidget(crop);
    tools->addWidget(undo);
    tools->addStretch(1);
    auto *answers = new QHBoxLayout;
    answers->addWidget(cancel);
    answers->addWidget(finish);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(tools);
    column->addWidget(canvas, 1);
    column->addLayout(answers);

    auto answered = std::make_shared<bool>(false);
    QObject::connect(rotate, &QPushButton::clicked, canvas, [canvas] { canvas->rotate(); });
    QObject::connect(undo, &QPushButton::clicked, canvas, [canvas] { canvas->undo(); });
    QObject::connect(crop, &QPushButton::toggled, canvas, [canvas](bool on) { canvas->setCropping(on); });
    canvas->cropped = [crop] { crop->setChecked(false); };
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
