#pragma once

class QWidget;

// How a chip tells its owner that one of its buttons was pressed. The chip does not own
// its delegate; an owner that goes away first clears it.
class DeleteButtonProtocol {
public:
    virtual ~DeleteButtonProtocol() = default;
    virtual void deletePressed(QWidget *cell) = 0;
    // Only the image chips of the attachment field have an edit button.
    virtual void editPressed(QWidget *cell) { (void)cell; }
};
