#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/UserPickerDataHolder.h"

#include <QList>

#include <optional>

// The users (or asset objects, for "cmdbobjectpicker") of a picker that takes several. The
// record reports a list of user records (none when nobody is chosen).
class UsersSelectionHandler : public SelectionHandler {
public:
    explicit UsersSelectionHandler(const Capture &capture);

    void selected(const std::optional<QList<UserPickerDataHolder>> &users);
    void report(const platform::Json &value) override;

    // A user as the kept-values map holds it: its present fields under their own names.
    static platform::Json userRecordJson(const UserPickerDataHolder &user);
    static UserPickerDataHolder userRecordFromJson(const platform::Json &record);
    // The REST element of one id: {"id": id} for asset objects, {"name": id} for users.
    static platform::Json restElement(const QString &fieldType, const QString &id);
};
