#pragma once

#include "search/ChainedWindow.h"

#include <array>

class QCheckBox;
class QPushButton;

namespace ktrf {

// The station picker of the partial search: one box per station 1..255. Station 1 is always
// part of the map. OK saves the map to SysInf.dat at once.
//
// The opener disables itself and then calls Show(this); the picker enables it again when it
// closes.
class LocalStation final : public ChainedWindow {
public:
    static constexpr int kBoxes = 255;

    static LocalStation* Show(QWidget* opener);
    // The loaded picker or nullptr.
    static LocalStation* Loaded();

    ~LocalStation() override;

    std::array<QCheckBox*, kBoxes> Check1{}; // box i = station i + 1
    QPushButton* CommandAllSel = nullptr;
    QPushButton* CommandClr = nullptr;
    QPushButton* OK = nullptr;

    void CommandAllSel_Click();
    void CommandClr_Click();
    void OK_Click();

protected:
    void Form_QueryUnload() override;

private:
    explicit LocalStation(QWidget* opener);
    void Form_Load();
};

} // namespace ktrf
