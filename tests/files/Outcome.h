#pragma once

// What a file call came to, as the tables of these tests write it: its result, and the
// messages it showed.

#include "platform/sim/SimPlatform.h"

#include <QByteArray>

namespace ktrf {

// Every message shown, each after a '|'.
inline QByteArray Shown(const platform::sim::ScriptedMessageBoxes& boxes) {
    QByteArray text;
    for (const auto& box : boxes.shown) {
        text += '|' + box.text.toUtf8();
    }
    return text;
}

inline QByteArray Result(bool ok) {
    return ok ? "true" : "false";
}

} // namespace ktrf
