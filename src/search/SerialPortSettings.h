#pragma once

#include "search/ChainedWindow.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace ktrf {

// The search settings: which baud rates, data formats and stations the bus search tries.
// OK saves them to SysInf.dat; closing any other way changes nothing.
//
// The opener disables itself and then calls Show(this); the window enables it again when it
// closes.
class SerialPortSettings final : public ChainedWindow {
public:
    static SerialPortSettings* Show(QWidget* opener);
    // The loaded window or nullptr.
    static SerialPortSettings* Loaded();

    ~SerialPortSettings() override;

    QGroupBox* Frame3 = nullptr;
    std::array<QCheckBox*, 6> Check1{}; // bit k of BaudMask
    QGroupBox* Frame8 = nullptr;
    std::array<QCheckBox*, 4> Check2{}; // bit k of FormatMask
    QGroupBox* Frame7 = nullptr;
    std::array<QRadioButton*, 2> OptionFW{};
    QPushButton* CommandFW = nullptr;
    QPushButton* Command2 = nullptr;

    void Command2_Click();
    void CommandFW_Click();

protected:
    void Form_QueryUnload() override;

private:
    explicit SerialPortSettings(QWidget* opener);
    void Form_Load();
};

} // namespace ktrf
