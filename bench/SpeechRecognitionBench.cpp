// A 10-second spoken clip transcribed by the speech button's recogniser with the whole US
// English language model, as the button hands it over (on a worker, the result back on the
// main thread), against a plain decode of the same clip on the calling thread. The goal is a
// real-time factor of at most 1.0: the clip decoded in under 10 s.
#include "platform/core/SpeechEngines.h"
#include "platform/core/SpeechModule.h"
#include "platform/core/SpeechRecognizer.h"
#include "platform/core/ModuleLoader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRate = 16000;
// Sets both the clip's length and the divisor of the real-time factor, so the two stay in step.
constexpr double kClipSeconds = 10.0;

// Samples of a mono 16-bit WAV file as espeak-ng writes it.
QVector<qint16> readWav(const QString &path, int *rate)
{
    // Walks the chunks after the 12-byte RIFF header. A file that cannot be opened gives no
    // samples and leaves rate as the caller set it, so the caller starts it at 0.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QVector<qint16> samples;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        quint32 size = 0;
        // Chunk sizes are little-endian, so the bytes are folded in from the last to the first:
        // 16, 0, 0, 0 gives 16.
        for (int i = 3; i >= 0; --i)
            size = (size << 8) | quint8(bytes.at(at + 4 + i));
        // The sample rate lies 4 bytes into the chunk's body, after the format tag and the channel
        // count. Three of its bytes cover rates up to 16777215 Hz.
        if (id == "fmt ")
            *rate = int(quint8(bytes.at(at + 12)) | quint8(bytes.at(at + 13)) << 8 | quint8(bytes.at(at + 14)) << 16);
        if (id == "data") {
            // The claimed size is capped at the bytes left in the file, then halved into 16-bit
            // samples: a claim of 5000 with 1000 bytes left gives 500.
            const qsizetype count = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
            samples.resize(count);
            memcpy(samples.data(), bytes.constData() + at + 8, size_t(count) * 2);
        }
        // Chunks start at even offsets, so an odd body is followed by a padding byte: a size of 15
        // moves on by 8 + 15 + 1 = 24.
        at += 8 + size + (size & 1);
    }
    return samples;
}

void writeWav(const QString &path, const QVector<qint16> &samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 data = quint32(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. The clip's 160000 samples are 320000 bytes, so 320036 is
    // written.
    out << quint32(36 + data);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << data;
    out.writeRawData(reinterpret_cast<const char *>(samples.constData()), int(data));
}

// Ten seconds of speech at 16 kHz: sentences of a support call spoken by espeak-ng, brought
// to the recogniser's rate and cut (or padded with quiet) to the clip's length.
const QString &clip()
{
    // Declared before path, whose initialiser writes into it; the folder and both WAV files are
    // removed at exit.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString spoken = folder.filePath(QStringLiteral("spoken.wav"));
        QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-w"), spoken,
                           QStringLiteral("Hello, my printer is not working since this morning. The screen shows a paper jam, "
                                          "but there is no paper inside. I also need to reset my password, because I "
                                          "cannot sign in to my laptop after the update. Please call me back today.")});
        int rate = 0;
        const QVector<qint16> source = readWav(spoken, &rate);
        QVector<qint16> clip(int(kRate * kClipSeconds), 0);
        if (rate > 0) {
            for (int i = 0; i < clip.size(); ++i) {
                // Linear interpolation between the two source samples around this moment. From
                // 22050 Hz, i = 1 falls at 1.378, so the result is 0.622 of sample 1 plus 0.378 of
                // sample 2.
                const double at = double(i) * rate / kRate;
                const qsizetype j = qsizetype(at);
                // Interpolating needs a following sample; once the source runs out, the rest of
                // the clip keeps the zeros it was filled with.
                if (j + 1 >= source.size())
                    break;
                const double f = at - double(j);
                clip[i] = qint16(source[j] * (1 - f) + source[j + 1] * f);
            }
        }
        const QString out = folder.filePath(QStringLiteral("clip.wav"));
        writeWav(out, clip);
        return out;
    }();
    return path;
}

void TranscribeTenSecondClip(benchmark::State &state)
{
    platform::SpeechModule *module = platform::SpeechEngines::module();
    if (!module) {
        state.SkipWithError(platform::SpeechEngines::loader().failure().toUtf8().constData());
        return;
    }
    const QLocale english(QStringLiteral("en_US"));
    std::unique_ptr<platform::SpeechRecognizer> recognizer(platform::SpeechRecognizer::make(english));
    if (!recognizer) {
        state.SkipWithError("no US English model");
        return;
    }
    QString why;
    // The decoder comes back as a raw pointer that this function owns; when it is null, why holds
    // the reason.
    std::unique_ptr<platform::SpeechDecoder> plain(module->decoder(english, &why));
    if (!plain) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    QString heard;
    QObject::connect(recognizer.get(), &platform::SpeechRecognizer::recognized, recognizer.get(),
                     [&heard](const QString &, const platform::SpeechRecognitionResult &result) { heard = result.bestTranscription; });
    // The first recognition loads the model: timed apart from the decodes.
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(recognizer.get(), &platform::SpeechRecognizer::recognized, &loop, &QEventLoop::quit);
    // A failure has to end the wait too, or exec would not return. Both connections serve the
    // later waits in the timing loop as well.
    QObject::connect(recognizer.get(), &platform::SpeechRecognizer::failed, &loop, &QEventLoop::quit);
    recognizer->recognize(clip(), {});
    loop.exec();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;

    double worstMs = 0;
    double plainMs = 0;
    for (auto _ : state) {
        timer.restart();
        recognizer->recognize(clip(), {});
        loop.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The library takes seconds: 4200 ms is noted as 4.2. Only this time is reported for the
        // iteration, so the plain decode below adds nothing to it.
        state.SetIterationTime(ms / 1e3);
        worstMs = std::max(worstMs, ms);

        QString text;
        timer.restart();
        plain->transcribe(clip(), {}, &text, &why);
        // The slowest plain decode is kept, to be compared with the slowest one through the
        // recogniser.
        plainMs = std::max(plainMs, double(timer.nsecsElapsed()) / 1e6);
    }
    // A worst decode of 4200 ms for the 10000 ms clip gives 0.42.
    const double rtf = worstMs / (kClipSeconds * 1000);
    state.counters["firstWithModelLoadMs"] = firstMs;
    state.counters["worstDecodeMs"] = worstMs;
    state.counters["plainDecodeMs"] = plainMs;
    state.counters["ratioToPlainDecode"] = plainMs > 0 ? worstMs / plainMs : 0;
    state.counters["realTimeFactor"] = rtf;
    state.counters["withinRealTime"] = rtf <= 1.0 ? 1 : 0;
    std::fprintf(stderr, "heard: %s\n", qPrintable(heard));
}

// Manual time makes the library use the noted times instead of its own clock, and the fixed count
// stops it from choosing how many of these long decodes to run.
BENCHMARK(TranscribeTenSecondClip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Made before any benchmark runs, because the event loop that waits for a recognition needs an
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
