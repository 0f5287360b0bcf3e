#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// The two entry points libFuzzer calls; the replay driver of the ordinary build calls the same.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// The input as bytes (copied: readers may keep what they were given).
QByteArray bytes(const uint8_t *data, size_t size);

// The input cut into up to count pieces at NUL bytes, for readers that take several values;
// missing pieces are empty.
QList<QByteArray> pieces(const QByteArray &input, int count);

// Ends the run with a report when a reader broke a promise it makes about its output, so
// the fuzzer keeps the input like a crash.
[[noreturn]] void broken(const char *what, const QByteArray &detail = {});

// Signs the run in to a server or a cloud site, as the readers find it in the store; the
// store is written only when the kind changes, so most runs touch no file.
void signInTo(bool cloud);

} // namespace fuzz
