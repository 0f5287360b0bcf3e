#pragma once

#include <QPointer>
#include <QWidget>

class BundleFieldView;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The widget of one bundle row: the bundle's title with its add and remove buttons, then the
// widgets of the row's shown sub-fields. It follows the row's button states and its
// sub-fields being shown or hidden.
class BundleFieldViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit BundleFieldViewWidget(BundleFieldView *row, QWidget *parent = nullptr);

    QLabel *bundleLabel() const { return title_; }
    QPushButton *addButton() const { return add_; }
    QPushButton *deleteButton() const { return delete_; }

private:
    void showButtons();
    void buildSubFields();

    QPointer<BundleFieldView> row_;
    QLabel *title_ = nullptr;
    QPushButton *add_ = nullptr;
    QPushButton *delete_ = nullptr;
    QVBoxLayout *fields_ = nullptr;
};
