#include "form/engine/CreateFunc.h"

#include "site/CoreDataStack.h"

CreateFunc::CreateFunc(QObject *parent)
    : QObject(parent),
      stackView(new FieldRecordList(this)),
      entityInfo(CoreDataStack().fetchOrCreate<UserInfo>())
{
}

CreateFunc::~CreateFunc() = default;
