#pragma once

class FieldViewMakers;

// Installs the record of the "attachment" view: the attachment field with its title,
// description, required flag and add-on rules from the form.
class AttachmentFieldMakers {
public:
    AttachmentFieldMakers() = delete;
    static void install(FieldViewMakers &makers);
};
