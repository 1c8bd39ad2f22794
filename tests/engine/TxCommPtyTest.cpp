// The engine window on a real pseudo-terminal and the real Qt event loop: what a nested loop
// inside its own StartComm may do to it.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "support/PtyPort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

// A panel closes (unloading the engine) while the engine's StartComm lets the real message
// loop run: the window outlives the call and goes once it has returned.
TEST(TxCommOnAPty, UnloadedDuringItsStartItOutlivesTheCall) {
    testsupport::PtyPort pty(203);
    ASSERT_TRUE(pty.ok());
    ResetSharedState();
    TxComm& w = TxCommWindow();
    QPointer<TxComm> guard(&w);
    bool aliveAfterUnload = false;
    QTimer::singleShot(0, [&] {
        if (TxComm* loaded = LoadedTxComm()) {
            loaded->StopComm();
            UnloadTxComm();
            // Whatever the nested loop delivers next must not reach a freed window.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            aliveAfterUnload = !guard.isNull();
        }
    });
    QString name = pty.entry(), settings = QStringLiteral("9600,n,8,1"), tt = QStringLiteral("400"),
            address = QStringLiteral("1");
    const bool started = w.StartComm(name, settings, tt, address);
    EXPECT_TRUE(aliveAfterUnload);
    EXPECT_FALSE(started);
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_FALSE(CommRun);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(guard.isNull()) << "destroyed once its start has returned";
}

} // namespace
} // namespace ktrf
