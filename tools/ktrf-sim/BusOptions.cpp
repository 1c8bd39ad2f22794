/*
 * Turns the simulator's command line into a list of module setups and a COM number.
 * ParseBusOptions walks the arguments and hands each --module value to ParseModuleSetup, which
 * checks model, version, part count, station and line settings in turn. Parsing stops at the first
 * failure, leaving a message in `error`. When no module is given, DefaultBus supplies the bus.
 * Versions are kept as integers with two implied decimals, 226 meaning 2.26, and versionText and
 * parseVersion convert between that and text.
 */
#include "BusOptions.h"

#include "ModbusSlaveCore.h"

#include <QRegularExpression>

namespace ktrf::simtool {

namespace {

// Puts a dot before the last two digits, so 226 becomes "2.26" and 105 "1.05"; numbers under 100
// stay plain digits, so 42 is "42".
QString versionText(std::uint16_t v) {
    const QString digits = QString::number(v);
    return digits.size() >= 3 ? digits.left(1) + QLatin1Char('.') + digits.right(2) : digits;
}

// Accepts "v226" and "v2.26" alike: the dotted form gives 2 * 100 + 26 = 226, and the plain form
// its own number up to 32767. Anything else, such as "2.26" without the v, gives nullopt.
std::optional<std::uint16_t> parseVersion(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[vV](\\d{1,5})$"));
    static const QRegularExpression dotted(QStringLiteral("^[vV](\\d)\\.(\\d\\d)$"));
    // The dotted form allows exactly one digit before the dot and two after it.
    if (const auto m = dotted.match(text); m.hasMatch()) {
        return static_cast<std::uint16_t>(m.captured(1).toInt() * 100 + m.captured(2).toInt());
    }
    if (const auto m = plain.match(text); m.hasMatch()) {
        const int v = m.captured(1).toInt();
        if (v <= 32767) {
            return static_cast<std::uint16_t>(v);
        }
    }
    return std::nullopt;
}

// Both lookups are dereferenced without a check, so the model name and settings passed in must be
// ones FindModel and parseLineSettings accept.
ModuleSetup makeSetup(const char* model, int station, const char* settings, std::uint16_t version) {
    ModuleSetup s;
    s.modelName = QString::fromLatin1(model);
    s.modelCode = testsupport::FindModel(s.modelName)->code;
    s.station = station;
    s.line = *platform::parseLineSettings(QString::fromLatin1(settings));
    s.version = version;
    return s;
}

} // namespace

QString ModuleSetup::describe() const {
    return QStringLiteral("%1 version %2, station %3, %4")
        .arg(modelName, versionText(version))
        .arg(station)
        .arg(line.toString());
}

std::optional<ModuleSetup> ParseModuleSetup(const QString& text, QString& error) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // The index is -1 when there is no '@' and 0 when the model part is empty; both cases are
    // rejected.
    if (at <= 0) {
        error =
            QStringLiteral("'%1': expected MODEL@STATION,BAUD,PARITY,DATABITS,STOPBITS").arg(text);
        return std::nullopt;
    }
    ModuleSetup setup;
    // The name is upper-cased both for the lookup and for what describe() prints later.
    setup.modelName = text.left(at).toUpper();
    const testsupport::ModuleModel* model = testsupport::FindModel(setup.modelName);
    if (!model) {
        error = QStringLiteral("'%1': unknown model (K4210T, K4210R, V3165T, V3165R, V3238T, "
                               "V3238R, V3338T)")
                    .arg(text.left(at));
        return std::nullopt;
    }
    setup.modelCode = model->code;

    QStringList parts = text.mid(at + 1).split(QLatin1Char(','));
    // Six parts mean a trailing version, which is taken off so that the count check below sees the
    // five line fields either way. Example: "K4210T@3,9600,e,8,1,v2.26" splits into six parts,
    // loses "v2.26" and leaves five.
    if (parts.size() == 6) {
        const auto v = parseVersion(parts.takeLast());
        if (!v) {
            error =
                QStringLiteral("'%1': the version is vNNN or vN.NN, e.g. v226 or v2.26").arg(text);
            return std::nullopt;
        }
        setup.version = *v;
    }
    if (parts.size() != 5) {
        error =
            QStringLiteral("'%1': expected MODEL@STATION,BAUD,PARITY,DATABITS,STOPBITS").arg(text);
        return std::nullopt;
    }
    bool ok = false;
    // takeFirst leaves baud, parity, data bits and stop bits, which are joined back into one text
    // for parseLineSettings.
    setup.station = parts.takeFirst().toInt(&ok);
    if (!ok || setup.station < 1 || setup.station > 247) {
        error = QStringLiteral("'%1': the station is 1..247").arg(text);
        return std::nullopt;
    }
    // A negative code means no module can be set to that baud rate or format, so a line that
    // parses still fails here when no code exists for it.
    const auto line = platform::parseLineSettings(parts.join(QLatin1Char(',')).toLower());
    if (!line || testsupport::CodeOfBaudRate(line->baud) < 0 ||
        testsupport::CodeOfFormat(*line) < 0) {
        error = QStringLiteral("'%1': a module takes 1200..115200 baud and n,8,1, n,8,2, o,8,1 "
                               "or e,8,1")
                    .arg(text);
        return std::nullopt;
    }
    setup.line = *line;
    return setup;
}

std::optional<BusOptions> ParseBusOptions(const QStringList& args, QString& error) {
    BusOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Help is only recorded and parsing goes on, so a bad argument after --help still fails.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            options.help = true;
            continue;
        }
        QString value;
        QString name = a;
        // "--name=value" is split at the first '='. An empty value, as in "--module=", goes on and
        // fails in ParseModuleSetup. Any other "--x=y" reaches the unknown-argument branch, which
        // reports the whole text.
        if (const qsizetype eq = a.indexOf(QLatin1Char('='));
            a.startsWith(QLatin1String("--")) && eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
        } else if (a == QLatin1String("--module") || a == QLatin1String("--com")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return std::nullopt;
            }
            // The next argument is always consumed as the value, even when it starts with dashes.
            value = args.at(++i);
        }
        if (name == QLatin1String("--module")) {
            const auto setup = ParseModuleSetup(value, error);
            if (!setup) {
                return std::nullopt;
            }
            options.modules.push_back(*setup);
        } else if (name == QLatin1String("--com")) {
            bool ok = false;
            // A later --com replaces an earlier one.
            options.comNumber = value.toInt(&ok);
            if (!ok || options.comNumber < 1 || options.comNumber > 255) {
                error = QStringLiteral("--com takes a number 1..255");
                return std::nullopt;
            }
        } else {
            error = QStringLiteral("unknown argument '%1'").arg(a);
            return std::nullopt;
        }
    }
    // The default bus applies only when no --module was given at all; a single --module replaces
    // all three default modules.
    if (options.modules.empty()) {
        options.modules = DefaultBus();
    }
    return options;
}

std::vector<ModuleSetup> DefaultBus() {
    // One search at 19200 and 9600 baud with "n,8,1" finds all three. The one-click setup tries
    // 19200 baud first, where only one module listens: two would answer its broadcast at once.
    return {
        makeSetup("V3238T", 1, "19200,n,8,1", 105),
        makeSetup("V3165R", 7, "9600,n,8,1", 112),
        makeSetup("K4210T", 3, "9600,n,8,1", 226),
    };
}

QString UsageText() {
    return QStringLiteral(
        "Usage: ktrf-sim [--module MODEL@STATION,BAUD,PARITY,DATABITS,STOPBITS[,vVERSION]]...\n"
        "                [--com N]\n"
        "\n"
        "Puts simulated temperature-control modules on a pseudo-terminal and gives it a COM\n"
        "number in the port list (a link comN in $XDG_CONFIG_HOME/ktrf/dosdevices). Runs until\n"
        "interrupted, then removes its link.\n"
        "\n"
        "  --module  a module, repeatable. MODEL is K4210T, K4210R, V3165T, V3165R, V3238T,\n"
        "            V3238R or V3338T; STATION 1..247; the line settings one of 1200..115200\n"
        "            baud with n,8,1, n,8,2, o,8,1 or e,8,1; the version as v226 or v2.26.\n"
        "            Example: --module V3238T@5,19200,n,8,1\n"
        "  --com N   the COM number to take (default: the lowest free from 200 up)\n"
        "\n"
        "Without --module: V3238T at station 1, 19200,n,8,1; V3165R at station 7 and K4210T at\n"
        "station 3, both 9600,n,8,1. A search at 19200 and 9600 baud, format n,8,1, finds all\n"
        "three.\n"
        "\n"
        "A pseudo-terminal carries the baud rate and the stop bits but no parity: a module\n"
        "hears the program when the baud rate matches, whatever data format either side is\n"
        "set to, so a search over several formats lists a module once per format.\n");
}

} // namespace ktrf::simtool
