#pragma once

#include <QString>
#include <QStringList>

// Photos as a phone takes them: 4000 × 3000 JPEGs, count of them written into folder.
QStringList writeBenchPhotos(const QString &folder, int count);
