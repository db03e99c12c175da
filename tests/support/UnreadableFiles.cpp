/*
 * Makes a set of bad inputs beside folder/take.wav, puts their paths into a command's arguments,
 * and checks how the command refused them. The list of names ties the first two steps together: an
 * argument other than FILE is replaced only if it is in that list, so a new kind of file needs an
 * entry there.
 */
#include "UnreadableFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

const QStringList kMadeFiles = {"nowhere.wav", "empty.wav", "folder.wav", "plain.txt", "cut.wav"};

}  // namespace

bool MakeUnreadableFiles(const QString& folder) {
    const QDir dir(folder);
    // QFile::copy does not overwrite, so a copy from an earlier call has to go first.
    QFile::remove(dir.filePath("cut.wav"));
    if (!QFile::copy(dir.filePath("take.wav"), dir.filePath("cut.wav"))) return false;
    QFile cut(dir.filePath("cut.wav"));
    if (!cut.resize(cut.size() / 2)) return false;
    QFile empty(dir.filePath("empty.wav")), plain(dir.filePath("plain.txt"));
    // Opening for writing is enough to create the empty file. mkdir returns false when folder.wav
    // already exists, so a second call for the same folder fails.
    return empty.open(QIODevice::WriteOnly) && plain.open(QIODevice::WriteOnly) &&
           plain.write("Selection\tView\n") > 0 && QDir(folder).mkdir("folder.wav");
}

QStringList WithFilePaths(const QString& folder, const QStringList& arguments) {
    QStringList replaced;
    for (const QString& argument : arguments) {
        if (argument == "FILE") replaced << QDir(folder).filePath("take.wav");
        else replaced << (kMadeFiles.contains(argument) ? QDir(folder).filePath(argument) : argument);
    }
    return replaced;
}

void ExpectOneLineRefusal(const ProgramRun& run, int status, const char* says) {
    EXPECT_EQ(run.status, status) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("TarvolinLive: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
}
