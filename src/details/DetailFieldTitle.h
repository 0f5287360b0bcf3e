#pragma once

class QLabel;

// The look of a field's title above its value on the request screen, one field or a group
// of chips alike: the medium face, smaller than the value, in the description colour.
class DetailFieldTitle {
public:
    DetailFieldTitle() = delete;

    static void style(QLabel *title);
};
