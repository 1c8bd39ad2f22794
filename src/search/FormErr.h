#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ktrf {

// The small modeless error window of the bus search. There is at most one for the run: it
// loads on first use, keeps its text while it is open, and a later Show() only brings it
// forward. Closing it unloads it; the next use loads a fresh one.
class FormErr final : public QWidget {
public:
    // Loads the window if needed and shows it (modeless), or brings the open one forward. It
    // opens active only while this program is the one the user is in; otherwise it leaves the
    // keyboard where it is and asks for the user's attention.
    static FormErr* Show();
    // The loaded window, loading it (hidden) when there is none, so that a caller can set
    // Label1 before or after showing it.
    static FormErr* Instance();
    // The loaded window or nullptr.
    static FormErr* Loaded();

    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

    void Command1_Click();

    ~FormErr() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormErr();
    void Form_Load();
    void ShowAside();

    bool alertDue_ = false;
};

} // namespace ktrf
