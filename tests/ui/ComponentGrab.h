#pragma once

#include <QCoreApplication>
#include <QString>

// Where the component tests leave their pictures: build/components/, beside the tests'
// own folder, so they are looked at and never committed.
inline QString componentPicture(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../components/") + name + QStringLiteral(".png");
}
