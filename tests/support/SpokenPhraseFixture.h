#pragma once

#include "support/FieldViewsFixture.h"
#include "support/PrivatePulseAudio.h"

#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/core/ModuleLoader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <string>

// Form rows over real sound: one private PulseAudio server for the whole suite, whose
// microphone hears a phrase espeak-ng spoke once for the suite. The app's temporary files
// (its recordings) go to the test's own folder, where the test can find them. A test whose
// SetUp calls this one's returns at once when it was skipped or failed.
class SpokenPhraseFixture : public FieldViewsFixture {
protected:
    // Called from the suite's SetUpTestSuite: the server started and the phrase spoken into
    // the server's folder as file, or the reason every test of the suite is skipped.
    // The server outlives its suite: the sound system connects to the first server it is
    // shown and stays with it for the process, so a second suite's new server would go
    // unheard. It stops as the application ends.
    static void startSpeaking(const QString &file, const QString &words)
    {
        if (!pulse) {
            pulse = new PrivatePulseAudio;
            started = pulse->start();
            qAddPostRoutine([] {
                delete pulse;
                pulse = nullptr;
            });
        }
        skipReason = pulse->skipReason;
        if (!started)
            return;
        phrase = pulse->speak(file, words);
        skipReason = pulse->skipReason;
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        FieldViewsFixture::SetUp();
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", services->root().toLocal8Bit());
        platform::AudioModule *audio = platform::AudioDevices::module();
        if (!audio)
            GTEST_SKIP() << "the audio module did not load: " << platform::AudioDevices::loader().failure().toStdString();
        // The sound system lists a new server's sources as they come, later on a loaded machine.
        if (!QTest::qWaitFor([audio] { return !audio->audioInputs().isEmpty(); }, 10000))
            // The server is running, so a missing source is the app's fault or the fixture's: say so.
            FAIL() << "the private server's microphone is not seen";
    }

    void TearDown() override
    {
        // Without the server, SetUp stopped before the form was built.
        if (!skipReason.empty())
            return;
        FieldViewsFixture::TearDown();
        qputenv("TMPDIR", oldTmp);
    }

    // SetUp ended the test early: the caller's own setup must not run.
    static bool stopped() { return IsSkipped() || HasFatalFailure(); }

    static inline std::string skipReason;
    static inline PrivatePulseAudio *pulse = nullptr;
    static inline bool started = false;
    static inline QString phrase;

    QByteArray oldTmp;
};
