#include "platform/speech/PocketDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>

#include <pocketsphinx.h>
#include <sndfile.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>

#include <mutex>

namespace platform {

namespace {

constexpr int kSampleRate = 16000;
// Decoded in blocks of a quarter second, as a live stream would hand them over.
constexpr sf_count_t kBlockFrames = kSampleRate / 4;
const char *const kGrammarSearch = "phrases";

void quietLog()
{
    // pocketsphinx writes pages of progress to stderr by default.
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

} // namespace

QString PocketDecoder::modelFolder(const QString &root, const QString &tag)
{
    if (tag.isEmpty() || tag.contains(QLatin1Char('/')))
        return {};
    const QDir folder(QDir(root).filePath(tag));
    const bool complete = QFileInfo(folder.filePath(tag + QStringLiteral("/mdef"))).isFile()
                          && QFileInfo(folder.filePath(tag + QStringLiteral(".lm.bin"))).isFile()
                          && QFileInfo(folder.filePath(QStringLiteral("cmudict-") + tag + QStringLiteral(".dict"))).isFile();
    return complete ? folder.path() : QString();
}

namespace {

// A decoder made from a language model holds that one search. ps_get_search would name it too,
// but it leaves behind the iterator it finds the search with; this one is freed.
QString pocketDecoderOnlySearch(ps_decoder_t *decoder)
{
    ps_search_iter_t *search = ps_search_iter(decoder);
    if (!search)
        return {};
    const QString name = QString::fromUtf8(ps_search_iter_val(search));
    ps_search_iter_free(search);
    return name;
}

} // namespace

PocketDecoder *PocketDecoder::load(const QString &folder, const QString &tag, QString *why)
{
    quietLog();
    const QDir dir(folder);
    const QByteArray hmm = QFile::encodeName(dir.filePath(tag));
    const QByteArray lm = QFile::encodeName(dir.filePath(tag + QStringLiteral(".lm.bin")));
    const QByteArray dict = QFile::encodeName(dir.filePath(QStringLiteral("cmudict-") + tag + QStringLiteral(".dict")));
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-samprate", "16000", "-logfn", "/dev/null", nullptr);
    if (!config) {
        if (why)
            *why = QStringLiteral("the speech model's settings were refused");
        return nullptr;
    }
    ps_decoder_t *decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        if (why)
            *why = QStringLiteral("the speech model at %1 could not be loaded").arg(folder);
        return nullptr;
    }
    return new PocketDecoder(config, decoder);
}

PocketDecoder::PocketDecoder(cmd_ln_t *config, ps_decoder_t *decoder)
    : config_(config), decoder_(decoder), languageModel_(pocketDecoderOnlySearch(decoder))
{
}

PocketDecoder::~PocketDecoder()
{
    ps_free(decoder_);
    cmd_ln_free_r(config_);
}

QString PocketDecoder::grammarOf(const QStringList &phrases) const
{
    static const QRegularExpression notWord(QStringLiteral("[^\\p{L}\\p{N}']+"));
    QStringList alternatives;
    for (const QString &phrase : phrases) {
        const QStringList words = phrase.toLower().split(notWord, Qt::SkipEmptyParts);
        bool known = !words.isEmpty();
        for (const QString &word : words) {
            char *pronunciation = ps_lookup_word(decoder_, word.toUtf8().constData());
            known = known && pronunciation;
            ckd_free(pronunciation);
        }
        const QString alternative = words.join(QLatin1Char(' '));
        if (known && !alternatives.contains(alternative))
            alternatives.append(alternative);
    }
    if (alternatives.isEmpty())
        return {};
    return QStringLiteral("#JSGF V1.0;\ngrammar phrases;\npublic <phrase> = %1;\n").arg(alternatives.join(QStringLiteral(" | ")));
}

bool PocketDecoder::useSearchFor(const QStringList &phrases, QString *why)
{
    const QString grammar = grammarOf(phrases);
    if (grammar.isEmpty())
        return ps_set_search(decoder_, languageModel_.toUtf8().constData()) == 0;
    if (grammar != grammar_) {
        if (ps_set_jsgf_string(decoder_, kGrammarSearch, grammar.toUtf8().constData()) != 0) {
            if (why)
                *why = QStringLiteral("the phrases could not be made a grammar");
            return false;
        }
        grammar_ = grammar;
    }
    return ps_set_search(decoder_, kGrammarSearch) == 0;
}

bool PocketDecoder::transcribe(const QString &path, const QStringList &phrases, QString *transcript, QString *why)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        if (why)
            *why = QStringLiteral("the recording could not be read: %1").arg(QString::fromUtf8(sf_strerror(nullptr)));
        return false;
    }
    if (info.samplerate != kSampleRate || info.channels < 1) {
        sf_close(file);
        if (why)
            *why = QStringLiteral("the recording is not of %1 Hz").arg(kSampleRate);
        return false;
    }
    if (!useSearchFor(phrases, why)) {
        sf_close(file);
        if (why && why->isEmpty())
            *why = QStringLiteral("the recogniser could not be set up");
        return false;
    }
    ps_start_utt(decoder_);
    QVector<short> frames(kBlockFrames * info.channels);
    QVector<short> mono(kBlockFrames);
    bool ok = true;
    for (;;) {
        const sf_count_t read = sf_readf_short(file, frames.data(), kBlockFrames);
        if (read <= 0)
            break;
        for (sf_count_t i = 0; i < read; ++i) {
            int sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += frames[i * info.channels + c];
            mono[i] = short(sum / info.channels);
        }
        if (ps_process_raw(decoder_, mono.constData(), size_t(read), FALSE, FALSE) < 0) {
            ok = false;
            break;
        }
    }
    sf_close(file);
    ps_end_utt(decoder_);
    if (!ok) {
        if (why)
            *why = QStringLiteral("the recogniser failed on the recording");
        return false;
    }
    int32 score = 0;
    const char *hypothesis = ps_get_hyp(decoder_, &score);
    if (transcript)
        *transcript = hypothesis ? QString::fromUtf8(hypothesis).simplified() : QString();
    return true;
}

} // namespace platform
