#pragma once

class FieldViewMakers;

// Installs the records of the fields whose value is people or asset objects found on the
// site into the engine's field factory.
class PeopleFieldMakers {
public:
    static void install(FieldViewMakers &makers);
};
