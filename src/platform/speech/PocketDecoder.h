#pragma once

#include "platform/core/SpeechModule.h"

#include <QString>
#include <QStringList>

typedef struct cmd_ln_s cmd_ln_t;
typedef struct ps_decoder_s ps_decoder_t;

namespace platform {

// One pocketsphinx decoder over a model folder laid out as Debian's: for the tag "en-us",
// <folder>/en-us (the acoustic model), <folder>/en-us.lm.bin and <folder>/cmudict-en-us.dict.
class PocketDecoder final : public SpeechDecoder {
public:
    // The model folder of a tag; empty when its files are not all there.
    static QString modelFolder(const QString &root, const QString &tag);
    // Loads the model; null with why when pocketsphinx refuses it.
    static PocketDecoder *load(const QString &folder, const QString &tag, QString *why);
    ~PocketDecoder() override;

    bool transcribe(const QString &path, const QStringList &phrases, QString *transcript, QString *why) override;

    // A grammar that hears exactly the phrases: each lowercased, cut into words of letters,
    // digits and apostrophes (whatever else a phrase holds cannot reach the grammar's syntax);
    // a phrase with a word the dictionary lacks is left out. Empty when no phrase is left.
    QString grammarOf(const QStringList &phrases) const;

private:
    PocketDecoder(cmd_ln_t *config, ps_decoder_t *decoder);
    bool useSearchFor(const QStringList &phrases, QString *why);

    cmd_ln_t *config_;
    ps_decoder_t *decoder_;
    const QString languageModel_;   // the name of the search over the whole language model
    QString grammar_;               // the grammar in place of the phrases search
};

} // namespace platform
