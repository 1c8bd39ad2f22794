#pragma once

// The monitor's two Save buttons on files that are hard to write.

#include "platform/sim/SimPlatform.h"
#include "support/FileLimits.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ktrf {

// `save` saves through its button's dialog onto the one file it is given, twice. On a full disk
// it says "保存失败！    " and the old file keeps every byte; in a folder that takes no new
// file, the file, writable, is written in place without a word. `expected` is the text saved.
inline void TrySavingOnAFullDiskAndInPlace(platform::sim::SimPlatform& sim,
                                           const std::function<void()>& save,
                                           const QByteArray& expected, const char* fileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(fileName));
    const QByteArray old = "an older file";
    const auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    ASSERT_GT(expected.size(), 40);

    sim.boxes.shown.clear();
    sim.fileDialogs.answers = {path};
    {
        const testsupport::FullDisk full(20);
        ASSERT_TRUE(full.ok());
        save();
    }
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("保存失败！    "));
    EXPECT_EQ(bytes(), old);

    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    sim.boxes.shown.clear();
    sim.fileDialogs.answers = {path};
    const int result = testsupport::AsOrdinaryUser([&] {
        save();
        return sim.boxes.shown.empty() ? 0 : 1;
    });
    chmod(folder.constData(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes(), expected);
}

} // namespace ktrf
