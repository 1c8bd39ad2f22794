#pragma once

// The add dialog of the monitor window: a first register or coil number and a count.

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ktrf {

class Form1;

class Form2 final : public QWidget {
public:
    // Opened by Form1, which it enables again whenever it closes.
    explicit Form2(Form1& owner);

    static const QString kDesignCaption;
    static const QString kCaptionD;
    static const QString kCaptionM;

    std::array<QLabel*, 2> Label1{};
    std::array<QLineEdit*, 2> Text1{};      // first number, count
    std::array<QPushButton*, 2> Command1{}; // OK, cancel

    // 0 checks and adds; any other index closes the dialog.
    void Command1_Click(int Index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Add();

    Form1& owner_;
    int depth_ = 0;
};

} // namespace ktrf
