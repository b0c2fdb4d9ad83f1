/*
 * Checks the two kinds of storage behind CoreArchive: typed values under string keys in the
 * defaults file, and whole objects in files of their own. The first test writes, selects the same
 * defaults file again and reads back. The second works on one path in a fixed order: write a map,
 * remove it, then overwrite the file with junk.
 */
#include "core/util/CoreArchive.h"
#include "platform/UserDefaults.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CoreArchiveTest, TypedValuesRoundTripAndSurviveReopening)
{
    const QString file = freshDefaultsFile();
    UserDefaults::useFile(file);
    EXPECT_FALSE(CoreArchive::boolForKey(QStringLiteral("42")));
    CoreArchive::setBool(true, QStringLiteral("42"));
    // This value needs more than 32 bits, so a narrowing store would show in the read below.
    CoreArchive::setInt(1700000000123, QStringLiteral("n"));
    CoreArchive::setFloat(0.5, QStringLiteral("f"));
    CoreArchive::setStr(QStringLiteral("展会"), QStringLiteral("s"));
    CoreArchive::removeStrForKey(QStringLiteral("s"));

    UserDefaults::useFile(file); // as after a restart
    EXPECT_TRUE(CoreArchive::boolForKey(QStringLiteral("42")));
    EXPECT_EQ(CoreArchive::intForKey(QStringLiteral("n")), 1700000000123);
    EXPECT_DOUBLE_EQ(CoreArchive::floatForKey(QStringLiteral("f")), 0.5);
    EXPECT_FALSE(CoreArchive::strForKey(QStringLiteral("s")).isValid());
}

TEST(CoreArchiveTest, ArchiveFilesRoundTripAndBrokenOnesReadAsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.archive"));
    const QVariantMap object{{QStringLiteral("name"), QStringLiteral("张三")}, {QStringLiteral("id"), 7}};
    ASSERT_TRUE(CoreArchive::archiveRootObject(object, path));
    EXPECT_EQ(CoreArchive::unarchiveObjectWithFile(path).toMap(), object);

    // Removal empties the archive but leaves the file, so a file that exists may still hold no
    // object.
    ASSERT_TRUE(CoreArchive::removeRootObjectWithFile(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(CoreArchive::unarchiveObjectWithFile(path).isValid());

    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not an archive");
    junk.close();
    EXPECT_FALSE(CoreArchive::unarchiveObjectWithFile(path).isValid());
    EXPECT_FALSE(CoreArchive::unarchiveObjectWithFile(dir.filePath(QStringLiteral("missing"))).isValid());
}
