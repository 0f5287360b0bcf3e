#pragma once

#include <QByteArray>
#include <QList>

// Inputs too large to keep as files, made the same way on every run: each is kept as a
// regression case of the target named by its first field.
struct GeneratedInput {
    const char *target;
    const char *name;
    QByteArray (*make)();

    static QList<GeneratedInput> of(const QByteArray &target);
};
