#pragma once

class FieldViewMakers;

// Installs the records of the fields whose value is chosen among options into the
// engine's field factory.
class ChoiceFieldMakers {
public:
    static void install(FieldViewMakers &makers);
};
