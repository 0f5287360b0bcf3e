#include "site/CommonFiles.h"

#include <QFileInfo>

QString CommonFiles::fileSizeText(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    const qint64 size = info.size();
    if (size <= 1022)
        return QStringLiteral("%1 bytes").arg(size);
    // Fractions are kept: 1,536 bytes are 1.5 KB, not 1 KB.
    const double kilobytes = double(size) / 1024.0;
    if (kilobytes <= 1022.0)
        return QStringLiteral("%1 KB").arg(kilobytes, 0, 'f', 1);
    const double megabytes = kilobytes / 1024.0;
    if (megabytes < 1023.0)
        return QStringLiteral("%1 MB").arg(megabytes, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(megabytes / 1024.0, 0, 'f', 1);
}
