#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

class DeleteButtonProtocol;
class QHBoxLayout;

// A removable chip of the fields that hold several values: a centred, read-only title
// and a remove button that tells the owner. Chips are placed by the owner's flow layout.
class ChipCollectionViewCell : public QWidget {
    Q_OBJECT
public:
    // The small remove button of a chip, shared by every kind of chip.
    static QToolButton *removeButton(QWidget *parent);

    static QString cellIdentifier() { return QStringLiteral("chipCollectionViewCell"); }

    explicit ChipCollectionViewCell(QWidget *parent = nullptr);

    QLabel *labelTitle() const { return labelTitle_; }
    QToolButton *buttonRemove() const { return buttonRemove_; }
    // The space between the title and the chip's edge on the remove button's side; the
    // owner sets it to 0 when it hides the remove button.
    void setConstraintToCellFromLabel(int space);
    int constraintToCellFromLabel() const { return constraintToCellFromLabel_; }
    // A chip whose title brings its own colours (white rich text) draws on the accent
    // colour, its remove glyph white.
    void setAccented(bool accented);
    bool isAccented() const { return accented_; }

    // Not owned.
    void setDeleteButtonDelegate(DeleteButtonProtocol *delegate) { deleteButtonDelegate_ = delegate; }
    DeleteButtonProtocol *deleteButtonDelegate() const { return deleteButtonDelegate_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void buttonDeletePressed();

    QHBoxLayout *row_ = nullptr;
    int constraintToCellFromLabel_ = 4;
    bool accented_ = false;
    QLabel *labelTitle_ = nullptr;
    QToolButton *buttonRemove_ = nullptr;
    DeleteButtonProtocol *deleteButtonDelegate_ = nullptr;
};
