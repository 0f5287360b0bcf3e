// Replays inputs through a fuzz target's entry point, without libFuzzer: every file under the
// folders and files named on the command line, then the target's generated inputs. A crash
// ends the run (and fails the test); so does an input that takes longer than its time limit.
#include "FuzzSupport.h"
#include "GeneratedInputs.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <ctime>

namespace {

// One second per started megabyte, as under the fuzzer, times a slack for unoptimised
// builds (KELVARON_REPLAY_SLACK, default 10): enough to catch a reader
// that takes quadratic time, which needs minutes for such inputs.
qint64 limitMs(qsizetype size)
{
    bool ok = false;
    int slack = qEnvironmentVariableIntValue("KELVARON_REPLAY_SLACK", &ok);
    if (!ok || slack < 1)
        slack = 10;
    const qint64 megabytes = 1 + size / (1024 * 1024);
    return megabytes * 1000 * slack;
}

// The process's processor time: what the reader did, however busy the machine was meanwhile
// (a shared machine stretched the wall clock of a 1 MB answer past its limit).
qint64 cpuMs() { return qint64(std::clock()) * 1000 / CLOCKS_PER_SEC; }

bool replay(const QString &name, const QByteArray &input)
{
    const qint64 start = cpuMs();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    const qint64 ms = cpuMs() - start;
    if (ms > limitMs(input.size())) {
        std::fprintf(stderr, "too slow: %s (%lld bytes) took %lld ms\n", qPrintable(name), qlonglong(input.size()),
                     qlonglong(ms));
        return false;
    }
    return true;
}

QStringList filesOf(const QString &path)
{
    if (QFileInfo(path).isFile())
        return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        for (const QString &file : filesOf(QString::fromLocal8Bit(argv[i]))) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                ++failures;
                continue;
            }
            ++inputs;
            failures += replay(file, f.readAll()) ? 0 : 1;
        }
    }
    for (const GeneratedInput &generated : GeneratedInput::of(KELVARON_FUZZ_TARGET)) {
        ++inputs;
        failures += replay(QString::fromLatin1(generated.name), generated.make()) ? 0 : 1;
    }
    std::printf("%s: %d inputs replayed, %d failed\n", KELVARON_FUZZ_TARGET, inputs, failures);
    return failures == 0 && inputs > 0 ? 0 : 1;
}
