#pragma once

#include "platform/core/Json.h"

#include <QPointer>
#include <QString>

#include <functional>

class CreateFunc;

// What runs when the user opens a user or asset-object picker to choose. An asset-object
// search sends the other fields' values, so an asset-object picker is first handed the web
// form's values of that moment; a user picker keeps what it has. Then the picker's pop-up
// opens.
class PickerOpenHandler {
public:
    // Hands the picker the form's field values (its allFieldsValue).
    using SetAllFieldsValue = std::function<void(const platform::Json &values)>;
    using Present = std::function<void()>;

    PickerOpenHandler(CreateFunc *engine, const QString &fieldType, SetAllFieldsValue setAllFieldsValue,
                      Present presentOptionsPopUp);

    // The flag the picker passes says nothing here.
    void open(bool flag = true);

private:
    QPointer<CreateFunc> engine_;
    QString fieldType_;
    SetAllFieldsValue setAllFieldsValue_;
    Present present_;
};
