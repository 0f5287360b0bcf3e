#pragma once

#include "platform/ui/FilePicker.h"

#include <QStringList>

#include <deque>

// Hands back the files a test queued, one answer per dialog; nothing queued is a cancel.
// Installed with platform::FilePicker::setShared for the test's length.
class QueuedFilePicker : public platform::FilePicker {
public:
    std::deque<QStringList> answers;
    int documents = 0;
    int media = 0;
    void pickDocument(QWidget *, Picked done) override
    {
        ++documents;
        answer(std::move(done));
    }
    void pickPhotosAndVideos(QWidget *, Picked done) override
    {
        ++media;
        answer(std::move(done));
    }

private:
    void answer(Picked done)
    {
        QStringList paths;
        if (!answers.empty()) {
            paths = answers.front();
            answers.pop_front();
        }
        done(paths);
    }
};
