// The app's data, settings and cache folders are the user's alone: what the process makes,
// and what earlier runs left open, fixed at the next start.
#include "platform/PrivateFiles.h"
#include "support/SecretScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission
// bits and drops the file type; a path that can't be read gives -1, which equals no expected mode.
int modeOf(const QString &path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Makes missing parent folders with the current umask, then sets the file's mode with chmod, which
// the umask does not reduce. The folders are therefore 0755 under the fixture's umask whatever
// mode the file gets.
void writeFile(const QString &path, int mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    file.close();
    chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// A home folder of its own with the usual umask, the app's names, all undone afterwards.
class PrivateFilesTest : public ::testing::Test
{
protected:
    // Saves each process-wide setting before changing it. The environment and the names have to be
    // in place before a test asks for the app's folders, since the standard paths are built from
    // them.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            saved.append({name, qgetenv(name)});
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(".local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(".cache").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
        organisation = QCoreApplication::organizationName();
        application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("exhibition"));
        QCoreApplication::setApplicationName(QStringLiteral("exhibition"));
        // The test programs keep the standard places under ~/.qttest; here they are the home's.
        QStandardPaths::setTestModeEnabled(false);
        // With 022 a new folder gets 0777 less 022, which is 0755, and a new file 0644: both open
        // to others, so a test has something to tighten.
        previousMask = umask(022);
    }
    void TearDown() override
    {
        // The umask belongs to the whole process; putting it back keeps a test's stricter one from
        // reaching the tests that follow.
        umask(previousMask);
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
        for (const auto &[name, value] : saved) {
            // qgetenv gives a null array for a variable that was not set. Such a one is unset
            // again, because putting back an empty value would leave it defined.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    QString path(const QString &relative) const { return home.filePath(relative); }

    // Deleted with the fixture, after TearDown has pointed the environment away from it.
    QTemporaryDir home;
    // The names are string literals, so the stored pointers stay valid until TearDown.
    QList<QPair<const char *, QByteArray>> saved;
    QString organisation;
    QString application;
    mode_t previousMask = 022;
};

// The folders end at the organisation's level, one above the application's own, so files kept
// directly under it, such as defaults.ini, are covered too.
TEST_F(PrivateFilesTest, TheAppsFoldersAreItsOrganisationsFolders)
{
    EXPECT_EQ(listed(PrivateFiles::appFolders()),
              listed({path(".local/share/exhibition"), path(".cache/exhibition"), path(".config/exhibition")}));
}

TEST_F(PrivateFilesTest, FilesLeftOpenByEarlierRunsAreClosedAtTheNextStart)
{
    // What an earlier version left with the usual umask.
    const QStringList appFiles{".local/share/exhibition/exhibition/im/service/service.sqlite",
                               ".local/share/exhibition/exhibition/im/service/service.sqlite-wal",
                               ".local/share/exhibition/exhibition/db/exhibition.sqlite",
                               ".config/exhibition/defaults.ini",
                               ".cache/exhibition/exhibition/images/0a1b.png"};
    for (const QString &file : appFiles)
        writeFile(path(file), 0644);
    // Executable on purpose: it must end as 0700, losing the access of others but not the owner's
    // right to run it.
    writeFile(path(".local/share/exhibition/exhibition/tool"), 0755);
    // Not the app's: a neighbour's file, and one the app's folder only links to.
    writeFile(path(".local/share/other/notes.txt"), 0644);
    // chmod follows links, so a walk that changed the mode of each entry it met would reach this
    // file through the link made below.
    writeFile(path("outside.txt"), 0644);
    ASSERT_EQ(symlink(QFile::encodeName(path("outside.txt")).constData(),
                      QFile::encodeName(path(".cache/exhibition/exhibition/link")).constData()),
              0);
    // Confirms that the folder really starts open; otherwise the checks after the call could pass
    // without it having done anything.
    ASSERT_EQ(modeOf(path(".local/share/exhibition")), 0755);

    PrivateFiles::restrictAppFolders();

    for (const QString &folder : PrivateFiles::appFolders())
        EXPECT_EQ(listed(pathsOpenToOthers(folder)), "") << folder.toStdString();
    for (const QString &file : appFiles)
        EXPECT_EQ(modeOf(path(file)), 0600) << file.toStdString();
    // Folders go from 0755 to 0700 and keep the owner's execute bit, without which the files
    // inside could not be reached.
    EXPECT_EQ(modeOf(path(".local/share/exhibition/exhibition/im")), 0700);
    EXPECT_EQ(modeOf(path(".local/share/exhibition/exhibition/tool")), 0700);
    EXPECT_EQ(modeOf(path(".local/share/other/notes.txt")), 0644);
    // The parent is shared with other programs, so it keeps its mode, as do the neighbour's file
    // and the link's target.
    EXPECT_EQ(modeOf(path(".local/share")), 0755);
    EXPECT_EQ(modeOf(path("outside.txt")), 0644);
}

TEST_F(PrivateFilesTest, WhatTheProcessMakesAfterTheStartIsTheUsersAlone)
{
    // Comes before anything is made. The QDir, QFile and QSettings calls below name no mode, so
    // the 0700 and 0600 expected at the end must come from this call.
    PrivateFiles::restrictNewFiles();
    PrivateFiles::restrictAppFolders(); // nothing there yet
    const QString data = path(".local/share/exhibition/exhibition");
    ASSERT_TRUE(QDir().mkpath(data + "/im/client/users/1024"));
    QFile file(data + "/im/client/session.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    {
        // QSettings writes its changes out at the latest when destroyed, so the block makes sure
        // that the file is there before its mode is read.
        QSettings settings(path(".config/exhibition/defaults.ini"), QSettings::IniFormat);
        settings.setValue("loginUserMobile", "13800000000");
    }

    for (const QString &folder : PrivateFiles::appFolders()) {
        // This test puts nothing in the cache folder, so a folder that does not exist is passed
        // over.
        if (QFileInfo::exists(folder)) {
            EXPECT_EQ(listed(pathsOpenToOthers(folder)), "") << folder.toStdString();
        }
    }
    EXPECT_EQ(modeOf(data + "/im/client/session.json"), 0600);
    EXPECT_EQ(modeOf(data + "/im/client/users/1024"), 0700);
    EXPECT_EQ(modeOf(path(".config/exhibition/defaults.ini")), 0600);
}

} // namespace
