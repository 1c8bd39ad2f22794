/*
 * Saves the application font, applies the program's caption fonts, and restores the saved font on
 * destruction.
 */
#include "support/ProgramFonts.h"

#include "search/StartupFlow.h"

#include <QApplication>

namespace ktrf::testsupport {

ProgramFonts::ProgramFonts() : before_(QApplication::font()) {
    UseCaptionFonts();
}

ProgramFonts::~ProgramFonts() {
    QApplication::setFont(before_);
}

} // namespace ktrf::testsupport
