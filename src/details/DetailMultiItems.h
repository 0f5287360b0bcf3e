#pragma once

#include "platform/core/Json.h"
#include "site/DetailDataHolder.h"
#include "ui/DeleteButtonProtocol.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace platform {
class ActivityIndicator;
class FlowLayout;
class SRCopyableLabel;
class ViewController;
} // namespace platform

namespace Ui {
class DetailMultiItems;
}

class DetailScreenSharedWithRestApi;
class QAbstractButton;

// A titled group of values shown as chips that wrap onto further rows: the people and the
// organisations a request is shared with, and every list-valued field. People and
// organisations can be removed (after a confirmation); the block shrinks to fit and hides
// itself once its last chip is gone.
class DetailMultiItems : public QWidget, public DeleteButtonProtocol {
    Q_OBJECT
public:
    explicit DetailMultiItems(QWidget *parent = nullptr);
    ~DetailMultiItems() override;

    QWidget *contentView() const;
    platform::SRCopyableLabel *labelFieldTitle() const;
    QWidget *collectionView() const;
    // The chip area's height, kept equal to its content's.
    int collectionViewHeightConstraint() const { return collectionHeight_; }

    QPointer<platform::ViewController> viewController;
    QList<DetailDataHolder> array;
    bool hideRemoveButton = true;
    QString issueKey;
    QPointer<platform::ActivityIndicator> activityIndicatorView;
    DetailScreenSharedWithRestApi *sharedWithRestApi = nullptr;
    // A removal is running: further remove buttons are ignored until it reports.
    bool isDeletePressed() const { return deletePressed_; }

    // One JSON value as a chip at the end of array (no redraw); values of no known shape
    // are skipped.
    void addItem(const platform::Json &json);
    // Rebuilds the chips and fits the height.
    void reload();
    void updateCollectionHeight();

    static std::optional<QString> userAvatarUrl(const platform::Json &json);
    // Whether a chip shows a picture: every chip of the organisations block, and any chip
    // with an avatar.
    bool isImageChip(const DetailDataHolder &item) const;
    // The chip's size in a chip area of width w.
    QSize chipSize(const DetailDataHolder &item, int w) const;
    // The chip widgets, in array order.
    QList<QWidget *> cells() const { return cells_; }

    void deletePressed(QWidget *cell) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOrganisationBlock() const;
    QWidget *makeCell(const DetailDataHolder &item);
    static void nameRemoveButton(QAbstractButton *button, const QString &title);
    void applySizes();
    void confirmRemoval(QWidget *cell);
    void remove(QWidget *cell);
    void finishRemoval(bool success, QWidget *cell);

    std::unique_ptr<Ui::DetailMultiItems> ui_;
    QWidget *content_ = nullptr;
    platform::FlowLayout *flow_ = nullptr;
    QList<QWidget *> cells_;
    int collectionHeight_ = 0;
    bool deletePressed_ = false;
};
