/*
 * Finds files of the build's bin folder by resolving /proc/self/exe to the running program and
 * stepping up from that program's own folder.
 */
#include "BuildTree.h"

#include <QDir>
#include <QFileInfo>

namespace BuildTree {

QString builtFile(const QString &fileName)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    QDir bin(QFileInfo(self.canonicalFilePath()).absolutePath());
    bin.cdUp();
    return bin.filePath(QStringLiteral("bin/") + fileName);
}

QString module(const QString &outputName)
{
    return builtFile(QStringLiteral("lib") + outputName + QStringLiteral(".so"));
}

} // namespace BuildTree
