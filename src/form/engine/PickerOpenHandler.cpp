#include "form/engine/PickerOpenHandler.h"

#include "form/engine/CreateFunc.h"

PickerOpenHandler::PickerOpenHandler(CreateFunc *engine, const QString &fieldType,
                                     SetAllFieldsValue setAllFieldsValue, Present presentOptionsPopUp)
    : engine_(engine), fieldType_(fieldType), setAllFieldsValue_(std::move(setAllFieldsValue)),
      present_(std::move(presentOptionsPopUp))
{
}

void PickerOpenHandler::open(bool flag)
{
    Q_UNUSED(flag)
    if (fieldType_ == QLatin1StringView("cmdbobjectpicker") && engine_ && setAllFieldsValue_)
        setAllFieldsValue_(engine_->paramArrayWithWebApi);
    if (present_)
        present_();
}
