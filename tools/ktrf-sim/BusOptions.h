#pragma once

#include "platform/LineSettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace ktrf::simtool {

struct ModuleSetup {
    std::uint16_t modelCode = 0;
    QString modelName;
    int station = 1;
    platform::LineSettings line;
    std::uint16_t version = 226;

    // "V3238T version 2.26, station 5, 19200,n,8,1"
    QString describe() const;
};

struct BusOptions {
    std::vector<ModuleSetup> modules;
    int comNumber = 0; // 0: the lowest free number from 200 up
    bool help = false;
};

// Parses "MODEL@STATION,BAUD,PARITY,DATABITS,STOPBITS[,vVERSION]", for example
// "V3238T@5,19200,n,8,1" or "K4210T@3,9600,e,8,1,v2.26". The line settings must be one that
// a module can be set to (a baud-rate and a format code exist for them). nullopt with `error`
// set otherwise.
std::optional<ModuleSetup> ParseModuleSetup(const QString& text, QString& error);

// The command line without the program name; nullopt with `error` set on a bad one.
std::optional<BusOptions> ParseBusOptions(const QStringList& args, QString& error);

// The bus with no --module: three families at their own stations, on two line settings.
std::vector<ModuleSetup> DefaultBus();

QString UsageText();

} // namespace ktrf::simtool
