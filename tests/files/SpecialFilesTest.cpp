// Every reader and writer of the two programs' files, given something that is not a plain file
// where a file is expected: each comes back at once, fails as for a file that cannot be opened
// or written (with its own message, or silently for SysInf.dat), and leaves the thing as it
// was.

#include "Outcome.h"
#include "common/SharedState.h"
#include "monitor/ChartData.h"
#include "monitor/DataLogFile.h"
#include "monitor/MonitorListFile.h"
#include "monitor/MonitorSysInf.h"
#include "panels/ParamFile.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktrf {
namespace {

// Far beyond what any of these calls takes; a call that blocks never comes back at all.
constexpr int kDeadlineMs = 5000;

// Runs `call` in a child process and gives what it returned, or nullopt when it had not come
// back by the deadline (the child is then killed): a call stuck in open() or read() fails the
// test instead of hanging it.
std::optional<QByteArray> RunWithDeadline(const std::function<QByteArray()>& call) {
    int out[2];
    if (::pipe(out) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        ::close(out[0]);
        const QByteArray result = call();
        const ssize_t n = ::write(out[1], result.constData(), static_cast<size_t>(result.size()));
        ::_exit(n == result.size() ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray result;
    bool ended = false;
    for (int waited = 0; waited < kDeadlineMs && !ended; waited += 10) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buf[4096];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) {
                result.append(buf, n);
            }
            ended = n == 0;
        }
    }
    ::close(out[0]);
    if (!ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return result;
}

enum class Kind { Fifo, Terminal, Folder, Socket };

// Something that is not a plain file, at `path`, for as long as the object lives.
class SpecialFile {
public:
    SpecialFile(Kind kind, const QString& path) : path_(QFile::encodeName(path)) {
        switch (kind) {
        case Kind::Fifo:
            ok_ = ::mkfifo(path_.constData(), 0666) == 0;
            break;
        case Kind::Terminal: {
            // A terminal nobody types into: reading it waits for ever. The name is a link to
            // it, as a dialog or a program folder may hold.
            char name[256] = {};
            ok_ = ::openpty(&fds_[0], &fds_[1], name, nullptr, nullptr) == 0 &&
                  ::symlink(name, path_.constData()) == 0;
            break;
        }
        case Kind::Folder:
            ok_ = ::mkdir(path_.constData(), 0777) == 0;
            break;
        case Kind::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            fds_[0] = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ok_ = fds_[0] >= 0 && static_cast<size_t>(path_.size()) < sizeof address.sun_path;
            if (ok_) {
                std::copy(path_.begin(), path_.end(), address.sun_path);
                ok_ = ::bind(fds_[0], reinterpret_cast<const sockaddr*>(&address),
                             sizeof address) == 0 &&
                      ::listen(fds_[0], 1) == 0;
            }
            break;
        }
        }
    }
    ~SpecialFile() {
        if (::rmdir(path_.constData()) != 0) {
            ::unlink(path_.constData());
        }
        for (const int fd : fds_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    SpecialFile(const SpecialFile&) = delete;
    SpecialFile& operator=(const SpecialFile&) = delete;

    bool ok() const { return ok_; }
    // What stands at the name, and what it leads to: the same after the call when nothing
    // replaced it.
    QByteArray identity() const {
        struct stat own {};
        struct stat target {};
        if (::lstat(path_.constData(), &own) != 0 || ::stat(path_.constData(), &target) != 0) {
            return "gone";
        }
        return QByteArray::number(static_cast<qulonglong>(own.st_ino)) + ' ' +
               QByteArray::number(own.st_mode, 8) + ' ' + QByteArray::number(target.st_mode, 8);
    }

private:
    QByteArray path_;
    bool ok_ = false;
    int fds_[2] = {-1, -1};
};

TEST(SpecialFiles, EveryReaderAndWriterComesBackAtOnceAndFailsAsForAFileItCannotUse) {
    platform::sim::SimPlatform sim;
    QListWidget dList;
    QListWidget mList;
    QString path;
    // What each call gives for a file it cannot open or write; a panel shows its own open or
    // save failure message for a false.
    struct Use {
        const char* name;
        const char* file; // in the program's folder, where SysInf.dat belongs
        std::function<QByteArray()> call;
        const char* expected;
    };
    const Use uses[] = {
        {"ktrf loads SysInf.dat", "SysInf.dat", [] { return Result(LoadSysInf()); }, "false"},
        {"ktrf saves SysInf.dat", "SysInf.dat",
         [] {
             SaveSysInf();
             return QByteArray();
         },
         ""},
        {"ktrf-monitor loads SysInf.dat at its start and saves it later", "SysInf.dat",
         [] {
             MonitorSysInf sysInf;
             sysInf.Load();
             sysInf.Save();
             return QByteArray();
         },
         ""},
        {"a panel's Open", "x.ini", [] { return Result(LoadParamFile()); }, "false"},
        {"a panel's Save", "x.ini", [] { return Result(SaveParamFile()); }, "false"},
        {"the monitor's list Load", "x.dms",
         [&] { return Result(LoadMonitorList(&dList, &mList, path)); }, "false|打开文件失败！    "},
        {"the monitor's list Save", "x.dms",
         [&] { return Result(SaveMonitorList(&dList, &mList, path)); }, "false|保存失败！    "},
        {"the monitor's data log Open", "x.dat", [] { return Result(OpenDataLog()); },
         "false|  无法打开文件!   "},
        {"the monitor's data log Save", "x.dat", [] { return Result(SaveDataLog()); },
         "false|保存失败！    "},
    };
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Fifo, "FIFO"},
        {Kind::Terminal, "terminal"},
        {Kind::Folder, "folder"},
        {Kind::Socket, "socket"},
    };
    const QDir folder(sim.programDir.path());
    for (const Use& use : uses) {
        for (const auto& [kind, kindName] : kinds) {
            SCOPED_TRACE(std::string(use.name) + ", " + kindName);
            ResetSharedState();
            SampleCount = 3;
            path = folder.filePath(QString::fromLatin1(use.file));
            const SpecialFile special(kind, path);
            ASSERT_TRUE(special.ok());
            const QByteArray before = special.identity();
            sim.boxes.shown.clear();
            sim.fileDialogs.answers = {path};

            const auto got = RunWithDeadline([&] {
                const QByteArray result = use.call();
                return result + Shown(sim.boxes);
            });
            EXPECT_TRUE(got.has_value()) << "did not come back";
            if (got) {
                EXPECT_EQ(QString::fromUtf8(*got), QString::fromUtf8(use.expected));
            }
            EXPECT_EQ(special.identity(), before);
            // Nothing else is left behind either.
            EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot),
                      QStringList{QString::fromLatin1(use.file)});
        }
    }
}

} // namespace
} // namespace ktrf
