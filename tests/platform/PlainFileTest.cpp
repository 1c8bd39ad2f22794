// Opening a plain file by a name that something else may take at any moment: what is opened is
// always the plain file, and nothing else is opened even for an instant.

#include "platform/PlainFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ktrf::platform {
namespace {

// Opens of the watched file reported so far.
int OpensReported(int watch) {
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(watch, buf, sizeof buf);
        if (n <= 0) {
            return opens;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
            opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A FIFO and the plain file swap names without pause while the plain file is opened by its
// name again and again: a look at the name, then an open by the name, would now and then open
// the FIFO, which the system reports.
TEST(OpenPlainFile, NeverOpensWhatTakesTheNameMeanwhile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = QFile::encodeName(dir.filePath(QStringLiteral("f.ini")));
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
    {
        QFile f(dir.filePath(QStringLiteral("f.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[V]:2.0\r\n");
    }
    ASSERT_EQ(::mkfifo(other.constData(), 0666), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, other.constData(), IN_OPEN), 0);
    {
        // Whether the system tells an open apart from a look at all.
        const int fd = ::open(other.constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const int path = ::open(other.constData(), O_PATH);
        ASSERT_GE(path, 0);
        ::close(path);
        if (OpensReported(watch) != 1) {
            ::close(watch);
            GTEST_SKIP() << "this system reports a look by O_PATH as an open";
        }
    }
    if (::renameat2(AT_FDCWD, plain.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE) !=
        0) {
        ::close(watch);
        GTEST_SKIP() << "this file system cannot swap two names";
    }

    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            (void)::renameat2(AT_FDCWD, plain.constData(), AT_FDCWD, other.constData(),
                              RENAME_EXCHANGE);
        }
    });
    int plainOpens = 0;
    int refusals = 0;
    // Read after every try: the system folds like events that wait unread into one.
    int fifoOpens = 0;
    for (int i = 0; i < 5000; ++i) {
        QFile file;
        if (OpenPlainFile(file, QFile::decodeName(plain), QIODevice::ReadOnly)) {
            ++plainOpens;
            struct stat info {};
            EXPECT_TRUE(::fstat(file.handle(), &info) == 0 && S_ISREG(info.st_mode));
        } else {
            ++refusals;
        }
        fifoOpens += OpensReported(watch);
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(fifoOpens, 0);
    ::close(watch);
    // Both stood at the name while it was opened.
    EXPECT_GT(plainOpens, 0);
    EXPECT_GT(refusals, 0);
}

// Where /proc is not there to open the file through, the name is opened a second time: a plain
// file opens as before, in every mode, and anything else is still refused at once.
TEST(OpenPlainFile, WithoutProcAPlainFileStillOpensAndNothingElseDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("f.ini"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[V]:2.0\r\n");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    // In a child with a mount table of its own, so that /proc stays where it is for the rest.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
            ::_exit(100);
        }
        int failures = 0;
        QFile read;
        failures += OpenPlainFile(read, plain, QIODevice::ReadOnly) &&
                            read.readAll() == QByteArrayLiteral("[V]:2.0\r\n")
                        ? 0
                        : 1;
        QFile write;
        failures += OpenPlainFile(write, plain, QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                            write.write("[V]") == 3
                        ? 0
                        : 2;
        QFile other;
        failures += OpenPlainFile(other, fifo, QIODevice::ReadOnly) ? 4 : 0;
        failures += OpenPlainFile(other, dir.path(), QIODevice::ReadOnly) ? 8 : 0;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) {
        GTEST_SKIP() << "no mount table of its own to be had here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read, 2: write, 4: FIFO opened, 8: folder opened";
}

} // namespace
} // namespace ktrf::platform
