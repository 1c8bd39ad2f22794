// The one-click setup on the simulated clock and line: the setting frame, the station check,
// the run over the line settings, its end messages, and closing the window at any moment.

#include "setup/SetInitModule.h"

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "engine/RtuFrames.h"
#include "platform/sim/SimPlatform.h"
#include "search/FindTxComm.h"
#include "search/FormFind.h"
#include "setup/InitFrame.h"
#include "support/BroadcastSetting.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"
#include "support/SimModule.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace ktrf {
namespace {

using platform::MsgIcon;
using platform::sim::SimClock;
using testsupport::SimModule;
using Fault = SimModule::Fault;

// Dereferences the parse result unchecked, so it is given only literal settings strings such as
// "19200,n,8,1".
platform::LineSettings Line(const char* s) {
    return *platform::parseLineSettings(QString::fromLatin1(s));
}

// Each int is cut to one char, so frames can be written as byte values and compared in hex.
QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int x : b) {
        out.append(static_cast<char>(x));
    }
    return out;
}

// Each frame is checked twice: against literal bytes, and against a builder kept separate from
// InitRequest.
TEST(InitRequestFrame, CarriesStationCodesSumAndCrc) {
    const struct {
        int station;
        int baudCode;
        int formatCode;
        QByteArray frame;
    } cases[] = {
        {5, 3, 0, Bytes({0xFF, 0x7E, 0x05, 0x30, 0x00, 0x00, 0xB2, 0x5D, 0x64})},
        {1, 2, 0, Bytes({0xFF, 0x7E, 0x01, 0x20, 0x00, 0x00, 0x9E, 0xA9, 0xB9})},
        // The sum wraps: only its low byte goes out.
        {247, 7, 3, Bytes({0xFF, 0x7E, 0xF7, 0x73, 0x00, 0x00, 0xE7, 0xB1, 0x0A})},
        {200, 5, 2, Bytes({0xFF, 0x7E, 0xC8, 0x52, 0x00, 0x00, 0x97, 0xAE, 0xD7})},
    };
    for (const auto& c : cases) {
        const QByteArray frame = InitRequest(c.station, c.baudCode, c.formatCode);
        // toHex with a space separator makes a mismatch print readable bytes. The station number
        // tags which case failed.
        EXPECT_EQ(frame.toHex(' '), c.frame.toHex(' ')) << c.station;
        // What a module expects, built independently.
        EXPECT_EQ(frame, testsupport::BroadcastSettingFrame(c.station, c.baudCode, c.formatCode));
    }
}

// Drives the search window and the one-click window on the simulated clock, line and message
// boxes. Open sets `window`, and ExpectClosedCleanly sets it back to null.
class OneClick : public ::testing::Test {
protected:
    // One tick of the window's timer. CaptionsFollowTheLanguage checks that Timer1's interval
    // matches this.
    static constexpr double kTickMs = 400.0;

    void SetUp() override {
        ResetSharedState();
        ComName = QStringLiteral("Simulated RS-485 adapter (COM1)");
        search = std::make_unique<FormFind>();
        // The search window's button opens the one-click window through this hook. SetUp installs
        // it and TearDown removes it.
        ShowSetInitModule = [](QWidget* opener) { SetInitModule::Show(opener); };
    }
    void TearDown() override {
        // Closes a window left open by a failed test, then flushes deferred deletions so it is
        // destroyed before the search window it was opened from.
        if (SetInitModule::Loaded() != nullptr) {
            SetInitModule::Loaded()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        search.reset();
        ShowSetInitModule = nullptr;
    }

    // Opens the window the way the search window's button does.
    SetInitModule& Open() {
        // Goes through the hook set in SetUp. Loaded then returns the window that is open, or null
        // if none is.
        search->CommandSetAll_Click();
        window = SetInitModule::Loaded();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // The combo boxes are not editable, so setCurrentText selects the matching item. A text that
    // is not in the list leaves the selection as it was.
    void Choose(const char* station, const char* baud, const char* format) {
        window->Text1->setText(QString::fromLatin1(station));
        window->ComboxD[0]->setCurrentText(QString::fromLatin1(baud));
        window->ComboxD[1]->setCurrentText(QString::fromLatin1(format));
    }
    // Clicks OK and runs until the run's end message (or `limitMs` of virtual time).
    bool RunToTheEnd(double limitMs = 60'000) {
        window->CommandOK->click();
        return sim.clock.advanceUntil([this] { return window == nullptr || window->InitStep == 0; },
                                      static_cast<SimClock::Nanos>(limitMs * SimClock::kMs));
    }

    // The setting frames sent so far: (line settings, time in ms).
    struct Broadcast {
        QString settings;
        double atMs;
        // The whole nine-byte frame, for comparing with InitRequest.
        QByteArray bytes;
    };
    // Keeps only nine-byte frames that start with the same two bytes as every InitRequest frame
    // above, so other traffic on the line is left out. Send times are turned from clock units into
    // milliseconds.
    std::vector<Broadcast> Broadcasts() const {
        std::vector<Broadcast> out;
        for (const auto& s : sim.line.sent()) {
            if (s.bytes.size() == 9 && static_cast<std::uint8_t>(s.bytes.at(0)) == 0xFF &&
                s.bytes.at(1) == 0x7E) {
                out.push_back({s.settings.toString(),
                               static_cast<double>(s.at) / static_cast<double>(SimClock::kMs),
                               s.bytes});
            }
        }
        return out;
    }
    // Texts of every message box shown since the last clear, in the order shown.
    QStringList Messages() const {
        QStringList out;
        for (const auto& b : sim.boxes.shown) {
            out << b.text;
        }
        return out;
    }
    // The state before any run and after every end: all inputs usable, progress bar hidden, timer
    // stopped and InitStep 0.
    bool ControlsIdle() const {
        return window->CommandOK->isEnabled() && window->Text1->isEnabled() &&
               window->ComboxD[0]->isEnabled() && window->ComboxD[1]->isEnabled() &&
               window->ProgressBar1->isHidden() && !window->Timer1.enabled() &&
               window->InitStep == 0;
    }
    // The window was closed: port released, search window usable, and once the posted
    // deletions have run, the window gone.
    void ExpectClosedCleanly(const QPointer<SetInitModule>& w) {
        // openCount(1) counts how many times port 1 is open. It must be zero once the window
        // closes.
        EXPECT_EQ(sim.line.openCount(1), 0);
        EXPECT_FALSE(CommRun);
        EXPECT_TRUE(search->isEnabled());
        // Loaded must be null at once, even though the object itself is only destroyed by the
        // deferred deletion below.
        EXPECT_EQ(SetInitModule::Loaded(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        // Nulled so helpers such as RunToTheEnd stop using the deleted window.
        window = nullptr;
        const auto sent = sim.line.sent().size();
        // Five more ticks with no new frame show that the timer stopped with the window.
        sim.clock.advanceMs(5 * kTickMs);
        EXPECT_EQ(sim.line.sent().size(), sent) << "nothing is sent after the close";
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<FormFind> search;
    SetInitModule* window = nullptr;
};

// Language 2 falls back to the same captions as language 0. Every case opens a new window and
// closes it, so the defaults are checked each time.
TEST_F(OneClick, CaptionsFollowTheLanguageAndTheListsStartAt19200N81) {
    const struct {
        std::int16_t language;
        const char* title;
        const char* station;
        const char* baud;
        const char* format;
        const char* cancel;
    } cases[] = {
        {0, "一键设置", "模块地址", "波特率", "数据格式", "取 消"},
        {1, "One click settings", "Station number", "Baud rate", "Data format", "Cancel"},
        {2, "一键设置", "模块地址", "波特率", "数据格式", "取 消"},
    };
    for (const auto& c : cases) {
        Language = c.language;
        SetInitModule& w = Open();
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w.CommandOK->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(w.Label1->text(), QString::fromUtf8(c.station));
        EXPECT_EQ(w.Label2->text(), QString::fromUtf8(c.baud));
        EXPECT_EQ(w.Label3->text(), QString::fromUtf8(c.format));
        EXPECT_EQ(w.CommandCanle->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(w.Label4->text(), QStringLiteral("(1~247)"));
        EXPECT_EQ(w.Text1->text(), QStringLiteral("1"));
        EXPECT_EQ(w.ComboxD[0]->currentText(), QStringLiteral("19200"));
        EXPECT_EQ(w.ComboxD[1]->currentText(), QStringLiteral("n,8,1"));
        // Six baud choices and four formats are offered, though a run tries eight baud rates.
        EXPECT_EQ(w.ComboxD[0]->count(), 6);
        EXPECT_EQ(w.ComboxD[1]->count(), 4);
        EXPECT_FALSE(w.ComboxD[0]->isEditable());
        EXPECT_FALSE(w.ComboxD[1]->isEditable());
        EXPECT_TRUE(w.ProgressBar1->isHidden());
        EXPECT_FALSE(w.Timer1.enabled());
        EXPECT_EQ(w.Timer1.interval(), 400);
        // The search window stays disabled while the one-click window is open, and
        // ExpectClosedCleanly checks it is enabled again.
        EXPECT_FALSE(search->isEnabled());
        w.CommandCanle->click();
        ExpectClosedCleanly(&w);
    }
}

// Its boxes, buttons and progress bar are whole, idle and during a run, in either language and
// at whatever scale the run has.
TEST_F(OneClick, IsDrawnWholeIdleAndDuringARun) {
    const testsupport::ProgramFonts fonts;
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(language);
        Language = language;
        SetInitModule& w = Open();
        QCoreApplication::processEvents();
        // An empty list means DrawingFaults found no box, button or bar drawn cut off.
        EXPECT_EQ(testsupport::DrawingFaults(w), QStringList());
        w.CommandOK->click();
        sim.clock.advanceMs(10 * kTickMs);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.ProgressBar1->isVisible());
        EXPECT_EQ(testsupport::DrawingFaults(w), QStringList());
        w.CommandCanle->click();
        ExpectClosedCleanly(&w);
    }
}

TEST_F(OneClick, AStationOutside1To247IsRefusedBeforeThePortOpens) {
    // The refused inputs include leading spaces, signs, decimals, letters and a number past any
    // integer range, besides 0 and 248.
    const char* refused[] = {
        "0", "248", "", " ", " 5", "-5", "+5", "a", "5a", "1.5", "99999999999999999999"};
    Open();
    for (const char* text : refused) {
        sim.boxes.shown.clear();
        window->Text1->setText(QString::fromLatin1(text));
        window->CommandOK->click();
        ASSERT_EQ(sim.boxes.shown.size(), 1U) << text;
        EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("Station number error "));
        EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("KTRF"));
        EXPECT_EQ(sim.boxes.shown[0].icon, MsgIcon::Critical);
        // After each refusal the window must be idle, so the next text can be tried in the same
        // window.
        EXPECT_TRUE(ControlsIdle()) << text;
    }
    EXPECT_EQ(sim.line.openCount(1), 0);
    sim.clock.advanceMs(3 * kTickMs);
    // Three ticks pass with nothing sent, which shows that no timer was started.
    EXPECT_TRUE(sim.line.sent().empty());
}

TEST_F(OneClick, AcceptedStationsGoIntoTheFrame) {
    const struct {
        const char* text;
        int station;
    } cases[] = {{"1", 1}, {"247", 247}, {"005", 5}};
    Open();
    for (const auto& c : cases) {
        sim.line.clearSent();
        Choose(c.text, "4800", "e,8,1");
        window->CommandOK->click();
        EXPECT_TRUE(sim.boxes.shown.empty()) << c.text;
        EXPECT_EQ(window->InitStep, 1);
        EXPECT_FALSE(window->CommandOK->isEnabled());
        sim.clock.advanceMs(2 * kTickMs);
        const auto sent = Broadcasts();
        ASSERT_EQ(sent.size(), 1U) << c.text;
        // With 4800 and e,8,1 chosen, the frame carries baud code 2 and format code 3.
        EXPECT_EQ(sent[0].bytes, InitRequest(c.station, 2, 3));
        // No module: let the run fail and start the next one from idle.
        ASSERT_TRUE(sim.clock.advanceUntil([this] { return window->InitStep == 0; },
                                           60'000 * SimClock::kMs));
        sim.boxes.shown.clear();
    }
}

// Trace from the click at t0: the first tick at +400 ms builds TxBuf, the second at +800 ms sends
// at 19200,n,8,1, the module answers, and the third tick at +1200 ms reports success.
TEST_F(OneClick, AModuleAt19200N81IsSetAtTheFirstSettingOnTheThirdTick) {
    SimModule module(sim.line, 0x2202, 1, Line("19200,n,8,1"));
    Language = 1;
    Open();
    Choose("9", "38400", "o,8,1");
    const double t0 = sim.clock.nowMs();
    // Opening the window checks the port and closes it again, so nothing is open before OK.
    EXPECT_EQ(sim.line.openCount(1), 0) << "the busy probe closes again";
    window->CommandOK->click();
    EXPECT_EQ(sim.line.openCount(1), 1);
    // 32 settings: eight baud rates times four formats.
    EXPECT_EQ(window->ProgressBar1->maximum(), 32);
    EXPECT_FALSE(window->ProgressBar1->isHidden());
    EXPECT_EQ(SlaveAddr, 1);
    EXPECT_TRUE(CommRun);

    sim.clock.advanceMs(kTickMs);
    // With 38400 and o,8,1 chosen, the frame carries baud code 5 and format code 2.
    EXPECT_EQ(TxBuf, InitRequest(9, 5, 2)) << "built on the first tick";
    EXPECT_TRUE(Broadcasts().empty());
    sim.clock.advanceMs(kTickMs);
    ASSERT_EQ(Broadcasts().size(), 1U) << "sent on the second";
    EXPECT_EQ(Broadcasts()[0].settings, QStringLiteral("19200,n,8,1"));
    EXPECT_DOUBLE_EQ(Broadcasts()[0].atMs - t0, 2 * kTickMs);
    EXPECT_EQ(window->ProgressBar1->value(), 1);
    // Stops 1 ms short of the third tick, so the answer is already in but has not yet been acted
    // on.
    sim.clock.advanceMs(kTickMs - 1);
    EXPECT_EQ(window->InitStep, 253) << "the answer is noted when it comes";
    EXPECT_TRUE(sim.boxes.shown.empty());

    double shownAt = -1;
    // Runs while the message box is up, which is where the port must already be closed.
    sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
        shownAt = sim.clock.nowMs();
        EXPECT_EQ(sim.line.openCount(1), 0) << "the port is released before the message";
    };
    sim.clock.advanceMs(1);
    EXPECT_DOUBLE_EQ(shownAt - t0, 3 * kTickMs) << "success on the third";
    ASSERT_EQ(sim.boxes.shown.size(), 1U);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("OK , Setting successful"));
    EXPECT_TRUE(sim.boxes.shown[0].title.isEmpty());
    EXPECT_EQ(sim.boxes.shown[0].icon, MsgIcon::None);
    EXPECT_TRUE(ControlsIdle());
    EXPECT_FALSE(CommRun);
    EXPECT_EQ(Broadcasts().size(), 1U);

    // The module took the station and line settings that were chosen.
    EXPECT_EQ(module.core.station(), 9);
    EXPECT_EQ(module.core.line().toString(), QStringLiteral("38400,o,8,1"));
}

TEST_F(OneClick, AnyIntactAnswerInTheWindowCountsAndNothingElse) {
    const struct {
        Fault fault;
        bool counts;
    } cases[] = {
        {Fault::None, true},    {Fault::OtherStation, true}, {Fault::OtherFunction, true},
        {Fault::Echo, true},    {Fault::BadCrc, false},      {Fault::Short, false},
        {Fault::Silent, false}, {Fault::Late, false},
    };
    for (const auto& c : cases) {
        SimModule module(sim.line, 0x1000, 3, Line("19200,n,8,1"));
        module.misbehave(c.fault, 1);
        // The answer is sent at tick 2 and the third tick comes 400 ms later, so a 450 ms delay
        // lands after it.
        module.lateByMs = 450;
        Open();
        window->CommandOK->click();
        // Up to just before the tick that acts on the answer.
        sim.clock.advanceMs(3 * kTickMs - 1);
        // 253 once an answer is counted, 254 otherwise. Intact answers count even from another
        // station or function, or as an echo; a bad CRC, a short frame, silence or lateness do
        // not.
        EXPECT_EQ(window->InitStep, c.counts ? 253 : 254) << static_cast<int>(c.fault);
        window->CommandCanle->click();
        ExpectClosedCleanly(window);
        sim.boxes.shown.clear();
        // A fresh module is made per case and destroyed at the end of the loop, so only the sent
        // log needs clearing.
        sim.line.clearSent();
    }
}

TEST_F(OneClick, NoAnswerAnywhereFailsAfterAll32SettingsInTheirOrder) {
    Open();
    const double t0 = sim.clock.nowMs();
    int progressAt16th = -1;
    sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
        EXPECT_EQ(sim.line.openCount(1), 0);
    };
    window->CommandOK->click();
    ASSERT_TRUE(sim.clock.advanceUntil(
        [&] {
            // Records what the bar shows when the sixteenth frame is first seen.
            if (Broadcasts().size() == 16 && progressAt16th < 0) {
                progressAt16th = window->ProgressBar1->value();
            }
            return window->InitStep == 0;
        },
        60'000 * SimClock::kMs));
    const double endMs = sim.clock.nowMs() - t0;

    QStringList expected;
    // Baud rates form the outer loop and formats the inner one, matching the order in which frames
    // are sent.
    for (const char* baud : {"19200", "9600", "115200", "57600", "38400", "4800", "2400", "1200"}) {
        for (const char* format : {"n,8,1", "n,8,2", "o,8,1", "e,8,1"}) {
            expected << QStringLiteral("%1,%2").arg(QString::fromLatin1(baud),
                                                    QString::fromLatin1(format));
        }
    }
    QStringList tried;
    const auto sent = Broadcasts();
    for (std::size_t k = 0; k < sent.size(); ++k) {
        tried << sent[k].settings;
        // One frame per setting, three ticks apart.
        EXPECT_DOUBLE_EQ(sent[k].atMs - t0, kTickMs * static_cast<double>(2 + 3 * k));
    }
    EXPECT_EQ(tried, expected);
    EXPECT_EQ(progressAt16th, 31);
    // The failure is reported at tick 97, two ticks after the last frame: 97 × 400 ms = 38.8 s.
    EXPECT_DOUBLE_EQ(endMs, 97 * kTickMs) << "about 39 seconds";
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("ERROR , Setting failed")});
    EXPECT_EQ(sim.boxes.shown[0].icon, MsgIcon::None);
    EXPECT_TRUE(ControlsIdle());
    EXPECT_EQ(sim.line.openCount(1), 0);
}

// 1200,e,8,1 is the 32nd and last setting tried, so all 32 frames go out before success.
TEST_F(OneClick, AModuleAt1200E81IsFoundAtTheLastSetting) {
    SimModule module(sim.line, 0x2200, 17, Line("1200,e,8,1"));
    Open();
    Choose("4", "115200", "n,8,2");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Broadcasts().size(), 32U);
    EXPECT_EQ(Broadcasts().back().settings, QStringLiteral("1200,e,8,1"));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("OK , Setting successful")});
    EXPECT_EQ(module.core.station(), 4);
    EXPECT_EQ(module.core.line().toString(), QStringLiteral("115200,n,8,2"));
}

// A port that is held, a name with no matching port, and an empty name all give the same two
// messages, and the run never starts.
TEST_F(OneClick, APortThatWillNotOpenAtTheStartGivesBothMessages) {
    const struct {
        const char* what;
        const char* comName;
        bool held;
    } cases[] = {
        {"held by another program", "Simulated RS-485 adapter (COM1)", true},
        {"missing", "USB serial (COM7)", false},
        {"no port number", "", false},
    };
    for (const auto& c : cases) {
        ComName = QString::fromLatin1(c.comName);
        sim.line.setHeldElsewhere(1, c.held);
        sim.boxes.shown.clear();
        Open();
        window->CommandOK->click();
        EXPECT_EQ(Messages(), (QStringList{QStringLiteral("com error"),
                                           QStringLiteral("Station number error ")}))
            << c.what;
        for (const auto& box : sim.boxes.shown) {
            EXPECT_EQ(box.title, QStringLiteral("KTRF"));
            EXPECT_EQ(box.icon, MsgIcon::Critical);
        }
        EXPECT_TRUE(ControlsIdle());
        EXPECT_EQ(sim.line.openCount(1), 0);
        window->CommandCanle->click();
        ExpectClosedCleanly(window);
    }
}

TEST_F(OneClick, APortLostDuringTheRunEndsItWithAClearMessage) {
    Open();
    window->CommandOK->click();
    // Another program takes the port while it is closed between two settings.
    sim.clock.advanceMs(3 * kTickMs);
    sim.line.setHeldElsewhere(1, true);
    ASSERT_TRUE(
        sim.clock.advanceUntil([this] { return window->InitStep == 0; }, 10'000 * SimClock::kMs));
    EXPECT_EQ(Messages(),
              (QStringList{QStringLiteral("com error"), QStringLiteral("ERROR , Setting failed")}));
    // Only the frame sent before the port was taken goes out.
    EXPECT_EQ(Broadcasts().size(), 1U);
    EXPECT_TRUE(ControlsIdle());
    EXPECT_EQ(sim.line.openCount(1), 0);
    EXPECT_FALSE(CommRun);
    // The window is usable again: a second run, with the port back, starts.
    sim.line.setHeldElsewhere(1, false);
    window->CommandOK->click();
    // InitStep 1 right after OK shows that a new run started.
    EXPECT_EQ(window->InitStep, 1);
}

// Each moment opens a fresh window. The module is at 2400, so no run ends before the close.
TEST_F(OneClick, ClosingTheWindowAtAnyMomentReleasesThePort) {
    SimModule module(sim.line, 0x2202, 1, Line("2400,n,8,1"));
    const double tickOf[] = {
        0,   // before a run
        1,   // frame built, port open
        2.5, // awaiting the answer
        4,   // while the port reopens at the next setting (inside the tick)
    };
    for (double ticks : tickOf) {
        Open();
        QPointer<SetInitModule> w = window;
        if (ticks > 0) {
            window->CommandOK->click();
        }
        if (ticks == 4) {
            // Closed from inside the tick's own port opening, which lets the loop run: queued
            // at the tick's time, behind it.
            const auto at =
                sim.clock.now() + static_cast<SimClock::Nanos>(4 * kTickMs) * SimClock::kMs;
            bool closedInsideTick = false;
            // The outer event runs at the tick's time and queues the inner one at the same time,
            // behind the tick, which runs it inside the tick's nested loop.
            sim.clock.schedule(at, [&] {
                sim.clock.schedule(at, [&] {
                    closedInsideTick = true;
                    EXPECT_TRUE(w->Timer1.inTick());
                    // InitStep 3 is the step that reopens the port for the next setting.
                    EXPECT_EQ(w->InitStep, 3);
                    w->close();
                    // A nested loop may run posted deletions: none may be due yet.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    // Deletion must wait until the tick has returned, or the tick would go on with
                    // a destroyed window.
                    EXPECT_FALSE(w.isNull());
                });
            });
            sim.clock.advanceMs(4 * kTickMs);
            // Once the tick has returned, the loop may destroy the window: only the nested
            // loop inside the tick must not have.
            EXPECT_TRUE(closedInsideTick);
        } else if (ticks > 0) {
            sim.clock.advanceMs(ticks * kTickMs);
            ASSERT_EQ(sim.line.openCount(1), 1);
            window->CommandCanle->click();
        } else {
            // Before a run there is nothing to cancel, so the window is simply closed.
            window->close();
        }
        EXPECT_TRUE(sim.boxes.shown.empty()) << ticks;
        ExpectClosedCleanly(w);
    }
}

// The message boxes are shown from inside the tick. Closing the window from one must release the
// port at once but keep the object alive until the tick returns.
TEST_F(OneClick, ClosingTheWindowUnderAMessageOfItsTickWaitsForTheTick) {
    const struct {
        const char* what;
        bool portLost;
        QStringList messages;
    } cases[] = {
        {"success message", false, {QStringLiteral("OK , Setting successful")}},
        {"port error inside a tick", true, {QStringLiteral("com error")}},
    };
    for (const auto& c : cases) {
        std::optional<SimModule> module;
        if (!c.portLost) {
            module.emplace(sim.line, 0x2202, 1, Line("19200,n,8,1"));
        }
        sim.boxes.shown.clear();
        Open();
        QPointer<SetInitModule> w = window;
        bool aliveAfterClose = false;
        sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
            w->close();
            EXPECT_TRUE(search->isEnabled());
            EXPECT_EQ(sim.line.openCount(1), 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterClose = !w.isNull();
        };
        window->CommandOK->click();
        // Three ticks bring success in the first case. In the second, they end between settings,
        // so the next reopen fails with com error.
        sim.clock.advanceMs(3 * kTickMs);
        if (c.portLost) {
            sim.line.setHeldElsewhere(1, true);
        }
        sim.clock.advanceMs(3 * kTickMs);
        // Unhooked before ExpectClosedCleanly so a later box does not call close on a dead
        // pointer.
        sim.boxes.whileOpen = nullptr;
        EXPECT_TRUE(aliveAfterClose) << c.what;
        EXPECT_EQ(Messages(), c.messages) << "nothing more once it is closed: " << c.what;
        ExpectClosedCleanly(w);
        // The port is freed again for the next case.
        sim.line.setHeldElsewhere(1, false);
    }
}

TEST_F(OneClick, TheModuleMovesAndASearchThenFindsItAtItsNewSettings) {
    SimModule moved(sim.line, 0x2202, 1, Line("19200,n,8,1"));
    // Sits at 9600, which is not the first setting tried, so it never hears the frame sent at
    // 19200 and keeps station 3.
    SimModule other(sim.line, 0x1000, 3, Line("9600,n,8,1"));
    Language = 1;
    Open();
    EXPECT_FALSE(search->isEnabled());
    Choose("9", "38400", "n,8,1");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("OK , Setting successful")});
    EXPECT_EQ(other.core.station(), 3) << "a module at other settings hears nothing";
    window->CommandCanle->click();
    ExpectClosedCleanly(window);

    BaudMask = 4 | 16; // 38400 and 9600
    FormatMask = 1;
    SearchRange = 0;
    search->CommandFind_Click();
    // Runs the search for up to an hour of simulated time, until the engine is gone.
    ASSERT_TRUE(sim.clock.advanceUntil([this] { return search->Engine() == nullptr; },
                                       3'600'000 * SimClock::kMs));
    QStringList found;
    // Reads the found modules from the shared arrays, row by row in the list's order.
    for (int i = 0; i < search->List1->count(); ++i) {
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(ModuleName[static_cast<std::size_t>(i)],
                          ModuleAddr[static_cast<std::size_t>(i)])
                     .arg(ModuleBaud[static_cast<std::size_t>(i)])
                     .arg(ModuleFormat[static_cast<std::size_t>(i)]);
    }
    // The moved module is found at station 9 and 38400, the other still at station 3 and 9600.
    EXPECT_EQ(found, (QStringList{QStringLiteral("V3238T 9 38400 n,8,1"),
                                  QStringLiteral("K4210T 3 9600 n,8,1")}));
}

} // namespace
} // namespace ktrf
