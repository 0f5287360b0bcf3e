#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class SlaView;
}

// One cycle of one SLA of a request: its state picture on a coloured badge, name, goal and
// the time left. The request screen fills every element; the row has no behaviour of its own.
class SlaView : public QWidget {
    Q_OBJECT
public:
    explicit SlaView(QWidget *parent = nullptr);
    ~SlaView() override;

    QWidget *slaBackgroundView() const;
    QWidget *containerView() const;
    QLabel *slaRemainingTime() const;
    // Shows the state icon as its picture.
    QLabel *slaImage() const;
    QLabel *slaName() const;
    QLabel *slaGoalDuration() const;

private:
    std::unique_ptr<Ui::SlaView> ui_;
    QWidget *container_ = nullptr;
};
