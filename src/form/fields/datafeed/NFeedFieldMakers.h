#pragma once

class FieldViewMakers;

// Installs the records of the data-feed add-on's fields into the engine's field factory.
class NFeedFieldMakers {
public:
    static void install(FieldViewMakers &makers);
};
