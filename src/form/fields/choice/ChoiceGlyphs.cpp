#include "form/fields/choice/ChoiceGlyphs.h"

QString ChoiceGlyphs::name(Role role)
{
    switch (role) {
    case Role::OpenList:
        return QStringLiteral("open-list");
    case Role::Clear:
        return QStringLiteral("clear");
    case Role::Description:
        return QStringLiteral("description");
    case Role::ChipFieldAccessory:
        return QStringLiteral("chip-field-accessory");
    case Role::Checked:
        return QStringLiteral("checked");
    case Role::Unchecked:
        return QStringLiteral("unchecked");
    case Role::RadioOn:
        return QStringLiteral("radio-on");
    case Role::RadioOff:
        return QStringLiteral("radio-off");
    case Role::CheckOn:
        return QStringLiteral("check-on");
    case Role::CheckOff:
        return QStringLiteral("check-off");
    case Role::Organisation:
        return QStringLiteral("organisation");
    case Role::PrivateRequest:
        return QStringLiteral("private-request");
    }
    return {};
}
