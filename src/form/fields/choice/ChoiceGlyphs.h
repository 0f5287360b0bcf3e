#pragma once

#include <QString>

// The icon-font glyph of every role the choice fields and their lists show, in one table,
// so each role looks the same in every field and list.
class ChoiceGlyphs {
public:
    enum class Role {
        // The accessory of an empty field: opens the list.
        OpenList,
        // The accessory of a filled field: clears it.
        Clear,
        Description,
        // The fixed accessory of the fields that show their values as chips.
        ChipFieldAccessory,
        // The marks of multiple-choice list rows.
        Checked,
        Unchecked,
        // The inline row marks of radio buttons and check boxes.
        RadioOn,
        RadioOff,
        CheckOn,
        CheckOff,
        // The options of the organisation field.
        Organisation,
        PrivateRequest,
    };

    ChoiceGlyphs() = delete;

    // The IconGlyphs name of the role.
    static QString name(Role role);
};
