/*
 * Checks the size text that CommonFiles gives for files on disk, across the steps from bytes to
 * GB, and the empty text for paths that are no file.
 */
#include "site/CommonFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CommonFilesTest, SizeTextsByMagnitude)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        qint64 size;
        const char *expected;
    };
    // The unit changes at 1023, not 1024: 1022 is still in bytes, while 1023 / 1024 rounds to "1.0
    // KB". MB and GB follow the same pattern, so 1023 MB reads "1.0 GB". The 5.3 MB case adds
    // 314571 bytes to 5 MB, about 0.29999 MB, which rounds to one decimal.
    const QList<Case> cases = {
        {0, "0 bytes"},
        {1022, "1022 bytes"},
        {1023, "1.0 KB"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1022 * 1024, "1022.0 KB"},
        {1048576, "1.0 MB"},
        {5 * 1048576 + 1048576 / 10 * 3, "5.3 MB"},
        {qint64(1023) * 1048576, "1.0 GB"},
        {qint64(3) * 1024 * 1048576 + qint64(512) * 1048576, "3.5 GB"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: large sizes cost no disk.
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        EXPECT_EQ(CommonFiles::fileSizeText(path), QString::fromLatin1(c.expected)) << c.size;
    }
}

TEST(CommonFilesTest, NoSizeTextForWhatIsNoFile)
{
    // A missing path, an existing folder and an empty path must look the same to the caller.
    QTemporaryDir dir;
    EXPECT_TRUE(CommonFiles::fileSizeText(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(CommonFiles::fileSizeText(dir.path()).isEmpty());
    EXPECT_TRUE(CommonFiles::fileSizeText(QString()).isEmpty());
}

} // namespace
