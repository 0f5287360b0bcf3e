#pragma once

class FieldViewMakers;

// Installs the records of the text, number, multi-line text and date fields into the
// engine's field factory.
class TextFieldMakers {
public:
    static void install(FieldViewMakers &makers);
};
