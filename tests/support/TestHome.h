#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ktrf::testsupport {

// The home folder of a test program's run: a temporary folder of its own. Qt keeps the file
// dialogs' history and column widths in the user's settings (QtProject.conf), and other
// libraries keep caches and state under the home folder too; while a test program runs, all
// of that lands here and goes with the folder at the end.
class TestHome {
public:
    // Points HOME and every XDG folder of the user at a new temporary folder and puts Qt's
    // standard paths in test mode. main() makes one before anything reads them.
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    bool ok() const { return folder_.isValid(); }

    // The folder of the TestHome that lives now; empty when there is none.
    static QString path();

private:
    QTemporaryDir folder_;
};

} // namespace ktrf::testsupport
