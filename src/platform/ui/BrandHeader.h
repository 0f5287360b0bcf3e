#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace platform {

// The branded head of a signed-out screen: a band in the brand colours ("MainColor" into
// "HeaderTextColor") with the Kelvaron mark and name, whose lower edge curves into the
// sheet that holds the screen's form.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetRadius = 28;

    explicit BrandHeader(QWidget *parent = nullptr);

    // The label that shows the mark; the header fills it.
    QLabel *logoLabel() const { return logo_; }
    QLabel *nameLabel() const { return name_; }

    // The mark on a white tile, side logical pixels square.
    static QPixmap logoTile(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *logo_;
    QLabel *name_;
};

} // namespace platform
