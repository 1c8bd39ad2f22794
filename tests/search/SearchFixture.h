/*
 * Builds a search window on the simulated platform and reads back what it shows and sends. SetUp
 * resets the shared state, names a simulated port and fixes the baud, format and range settings,
 * so a run does not depend on a settings file. TearDown frees the window, any error window left
 * loaded and any pending deferred deletions, then clears the hooks. SearchToTheEnd presses Search
 * and advances the simulated clock until the window drops its engine. Polls then reads the
 * identification requests back from the simulated line, and Idle and Searching check the button
 * and progress-bar states of each phase.
 */
#pragma once

// A search window on the simulated clock and line, with COM1 chosen.

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/FindTxComm.h"
#include "search/FormErr.h"
#include "search/FormFind.h"
#include "search/SearchFiles.h"
#include "support/QStringPrinter.h"
#include "support/SimModule.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf {

// Dereferences the parse result unchecked, so callers pass only well-formed strings such as
// "19200,n,8,1".
inline platform::LineSettings Line(const char* s) {
    return *platform::parseLineSettings(QString::fromLatin1(s));
}

// The list line of a found module, column by column, padded values given as shown.
inline QString ListLine(const char* model, const char* ver, const char* station, const char* baud,
                        const char* format, const char* description) {
    // Fixed runs of 12, 9, 10, 9 and 7 spaces separate the six columns. Callers pass station and
    // baud already padded, such as "  3" and "  9600", so the result matches the list text
    // exactly.
    return QString::fromLatin1(model) + QString(12, u' ') + QString::fromLatin1(ver) +
           QString(9, u' ') + QString::fromLatin1(station) + QString(10, u' ') +
           QString::fromLatin1(baud) + QString(9, u' ') + QString::fromLatin1(format) +
           QString(7, u' ') + QString::fromLatin1(description);
}

inline const char* kTC4 = "4-CH Temperature control module (T.C)";
inline const char* kRTD4 = "4-CH Temperature control module (2-RTD)";
inline const char* kTC2 = "2-CH Temperature control module (T.C)";
inline const char* kRTD2 = "2-CH Temperature control module (2-RTD)";

class SearchFixture : public ::testing::Test {
protected:
    // Used as a multiplier of advanceMs by tests that step the simulated clock by hand; for
    // example, 3000 * kTick passes 450000 ms.
    static constexpr double kTick = 150.0;

    void SetUp() override {
        ResetSharedState();
        ComName = QStringLiteral("Simulated RS-485 adapter (COM1)");
        FindErrMsg = QStringLiteral("Search format error, please reset.");
        form = std::make_unique<FormFind>();
        // No SysInf.dat in the fresh program folder: the tests choose the settings.
        BaudMask = 8;   // 19200
        FormatMask = 1; // n,8,1
        SearchRange = 0;
    }
    void TearDown() override {
        form.reset();
        // A failed search can leave the error window loaded; deleting it through Loaded() keeps it
        // from carrying into the next test.
        delete FormErr::Loaded();
        // Runs queued deleteLater requests, so windows closed during the test are destroyed before
        // the next SetUp.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OpenPanel = nullptr;
        ShowSetInitModule = nullptr;
        FindErrMsg.clear();
    }

    // Presses Search and lets the search run to its end (or `limitMs` of virtual time).
    bool SearchToTheEnd(double limitMs = 3'600'000) {
        form->CommandFind_Click();
        // Returns false if limitMs of virtual time (one hour by default) runs out before the
        // engine is gone.
        return sim.clock.advanceUntil(
            [this] { return form->Engine() == nullptr; },
            static_cast<platform::sim::SimClock::Nanos>(limitMs * platform::sim::SimClock::kMs));
    }

    QStringList Lines() const {
        QStringList out;
        for (int i = 0; i < form->List1->count(); ++i) {
            out << form->List1->item(i)->text();
        }
        return out;
    }

    // The identification requests sent so far: (station, settings, time in ms).
    struct Poll {
        int station;
        QString settings;
        double atMs;
    };
    std::vector<Poll> Polls() const {
        std::vector<Poll> out;
        for (const auto& s : sim.line.sent()) {
            // Keeps only 8-byte requests with function code 0x03 that FrameIntact accepts; byte 0
            // is the station.
            if (s.bytes.size() == 8 && s.bytes.at(1) == 0x03 && FrameIntact(s.bytes)) {
                out.push_back({static_cast<std::uint8_t>(s.bytes.at(0)), s.settings.toString(),
                               static_cast<double>(s.at) / platform::sim::SimClock::kMs});
            }
        }
        return out;
    }

    // Search is shown, Stop is hidden, both settings buttons are enabled and there is no progress
    // bar.
    bool Idle() const {
        return !form->CommandFind->isHidden() && form->CommandStopFind->isHidden() &&
               form->CommandSetAll->isEnabled() && form->CommandCommFig->isEnabled() &&
               form->ProgressBar1->isHidden();
    }
    // Each of the five checks is the reverse of Idle, so a half-switched window satisfies neither.
    bool Searching() const {
        return form->CommandFind->isHidden() && !form->CommandStopFind->isHidden() &&
               !form->CommandSetAll->isEnabled() && !form->CommandCommFig->isEnabled() &&
               !form->ProgressBar1->isHidden();
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<FormFind> form;
};

} // namespace ktrf
