#pragma once

// The delete confirmation of the monitor window; what it deletes is DeleteMode.

#include <QWidget>

class QLabel;
class QPushButton;

namespace ktrf {

class Form1;

class Form4 final : public QWidget {
public:
    // Loads the dialog: the question follows DeleteMode. Form1 is enabled again whenever the
    // dialog closes.
    explicit Form4(Form1& owner);

    static const QString kCaption;

    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // yes
    QPushButton* Command2 = nullptr; // no

    void Command1_Click();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();

    Form1& owner_;
    bool done_ = false;
};

} // namespace ktrf
