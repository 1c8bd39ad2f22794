// The engine against an independent Modbus RTU implementation: a libmodbus server behind a
// real pseudo-terminal, the engine on the system's own timers and serial ports, in real time.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "platform/Services.h"
#include "support/PtyPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ktrf {
namespace {

// A libmodbus RTU server on the master side of the pseudo-terminal, in its own thread. The
// register and coil tables are shared with the test under a lock.
class ModbusServer {
public:
    ModbusServer(int fd, int station) {
        ctx_ = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1); // never opened: the fd is given
        modbus_set_slave(ctx_, station);
        modbus_set_socket(ctx_, fd);
        modbus_set_indication_timeout(ctx_, 0, 50'000);
        map_ = modbus_mapping_new(128, 0, 100, 0);
    }
    ~ModbusServer() {
        stop();
        modbus_mapping_free(map_);
        modbus_free(ctx_);
    }
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    void with(const std::function<void(modbus_mapping_t&)>& f) {
        const std::lock_guard<std::mutex> lock(mutex_);
        f(*map_);
    }

    std::atomic<int> replies{0};

private:
    void run() {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stop_) {
            const int rc = modbus_receive(ctx_, query);
            if (rc <= 0) {
                continue; // time-out, another station, or a broken frame
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            if (modbus_reply(ctx_, query, rc, map_) > 0) {
                ++replies;
            }
        }
    }

    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
};

class AgainstLibmodbus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ResetSharedState();
        ComName = pty.entry();
        server = std::make_unique<ModbusServer>(pty.master(), 1);
    }
    void TearDown() override {
        engine.reset();
        server.reset();
    }

    static bool waitUntil(const std::function<bool()>& done, int limitMs) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > limitMs) {
                return false;
            }
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }
    // n more scan cycles, the last one's coil reply taken.
    bool cycles(int n) {
        const int target = ReadCycles + n;
        return waitUntil([target] { return ReadCycles >= target && CommState == 2; }, 5000);
    }

    void expectImagesMatchServer(int dFirst, int dLast, int mFirst, int mLast) {
        server->with([&](modbus_mapping_t& m) {
            for (int k = dFirst; k <= dLast; ++k) {
                EXPECT_EQ(static_cast<std::uint16_t>(DReg[static_cast<std::size_t>(k)]),
                          m.tab_registers[k])
                    << "register " << k;
            }
            for (int k = mFirst; k <= mLast; ++k) {
                EXPECT_EQ(MReg[static_cast<std::size_t>(k)], m.tab_bits[k] != 0) << "coil " << k;
            }
        });
    }

    // The terminal in raw mode, as the server expects of a line it does not configure.
    testsupport::PtyPort pty{201, true};
    std::unique_ptr<ModbusServer> server;
    std::unique_ptr<TxComm> engine;
};

TEST_F(AgainstLibmodbus, PollsAndDownloadsInRealTime) {
    server->with([](modbus_mapping_t& m) {
        for (int k = 0; k < 100; ++k) {
            m.tab_registers[k] = static_cast<std::uint16_t>(k * 653 - 30000);
        }
        for (int k = 0; k < 128; ++k) {
            m.tab_bits[k] = k % 3 == 0 ? 1 : 0;
        }
    });
    server->start();

    // A V3238 panel's range and polling flags, as the search window sets them.
    SetRegRange(QStringLiteral("V3238T"));
    InitMonitorFlags();
    engine = std::make_unique<TxComm>();
    QString name = ComName, settings = QStringLiteral("19200,n,8,1"),
            interval = QStringLiteral("100"), address = QStringLiteral("1");
    ASSERT_TRUE(engine->StartComm(name, settings, interval, address)) << pty.shown.size();

    // The server's values reach the images.
    ASSERT_TRUE(cycles(2));
    expectImagesMatchServer(0, 99, 0, 79);
    EXPECT_TRUE(WriteAck);

    // A change on the server's side shows in the next cycles.
    server->with([](modbus_mapping_t& m) {
        m.tab_registers[10] = static_cast<std::uint16_t>(-12345);
        m.tab_bits[5] = 1;
    });
    ASSERT_TRUE(cycles(2));
    EXPECT_EQ(DReg[10], -12345);
    EXPECT_TRUE(MReg[5]);

    // A download lands in the server's tables.
    for (int k = 20; k < 100; ++k) {
        DReg[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(32000 - k * 777);
    }
    for (int k = 64; k < 80; ++k) {
        MReg[static_cast<std::size_t>(k)] = k % 5 < 2;
    }
    CommStep = 1;
    ASSERT_TRUE(waitUntil([] { return CommStep == 0; }, 3000));
    EXPECT_EQ(DownCount, 80);
    expectImagesMatchServer(20, 99, 64, 79);

    // A single-coil write, then the poll reads it back.
    CoilAddr = 40;
    CoilValue = !MReg[40];
    const bool wanted = CoilValue;
    CommStep = 10;
    ASSERT_TRUE(waitUntil([] { return CommStep == 0; }, 2000));
    server->with([&](modbus_mapping_t& m) { EXPECT_EQ(m.tab_bits[40] != 0, wanted); });
    ASSERT_TRUE(cycles(2));
    EXPECT_EQ(MReg[40], wanted);
    expectImagesMatchServer(0, 99, 0, 79);

    engine->StopComm();
    EXPECT_TRUE(pty.shown.empty());
    EXPECT_GT(server->replies.load(), 20);
}

} // namespace
} // namespace ktrf
