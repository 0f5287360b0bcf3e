/*
 * Starts the program with port 0, reads the port it prints as its first line, and ends it by
 * closing its input.
 */
#include "SiteProcess.h"

SiteProcess::SiteProcess(const QString &program, const QStringList &arguments)
{
    process_.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (process_.waitForStarted() && process_.waitForReadyRead(10000))
        address_ = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(process_.readLine().trimmed());
}

SiteProcess::~SiteProcess()
{
    process_.closeWriteChannel();
    // A site still running after 5 seconds is killed when the QProcess member is destroyed.
    process_.waitForFinished(5000);
}
