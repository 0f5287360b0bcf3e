#pragma once

#include <QToolButton>
#include <QWidget>

class CustomImageView;
class DeleteButtonProtocol;
class QHBoxLayout;

namespace platform {
class SRCopyableLabel;
}

// A removable chip with a picture (a person's avatar, an organisation's image): picture,
// copyable title and a remove button that tells the owner. Its size is the owner's.
class ChipCollectionViewWithImage : public QWidget {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("chipCollectionViewWithImage"); }
    static constexpr int imageSize = 30;

    explicit ChipCollectionViewWithImage(QWidget *parent = nullptr);

    CustomImageView *imageView() const { return imageView_; }
    platform::SRCopyableLabel *labelTitle() const { return labelTitle_; }
    QToolButton *buttonRemove() const { return buttonRemove_; }
    void setConstraintToCellFromLabel(int space);
    int constraintToCellFromLabel() const { return constraintToCellFromLabel_; }

    // Not owned.
    void setDeleteButtonDelegate(DeleteButtonProtocol *delegate) { deleteButtonDelegate_ = delegate; }
    DeleteButtonProtocol *deleteButtonDelegate() const { return deleteButtonDelegate_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void buttonDeletePressed();

    QHBoxLayout *row_ = nullptr;
    int constraintToCellFromLabel_ = 4;
    CustomImageView *imageView_ = nullptr;
    platform::SRCopyableLabel *labelTitle_ = nullptr;
    QToolButton *buttonRemove_ = nullptr;
    DeleteButtonProtocol *deleteButtonDelegate_ = nullptr;
};
