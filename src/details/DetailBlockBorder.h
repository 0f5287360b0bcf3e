#pragma once

class QWidget;

// The separator line under each block of the request screen: "#cccccc", 1 high, kept 1 in
// from both side edges and following the block's size.
class DetailBlockBorder {
public:
    DetailBlockBorder() = delete;

    // Adds the line to view and returns it; view owns it.
    static QWidget *add(QWidget *view);
};
