#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace ktrf {

// The port choice: lists the serial ports, keeps the confirmed entry in ComName and hands
// over to the search window (through ShowSearchWindow).
class SelCom final : public QWidget {
public:
    // Loads and shows the port choice.
    static SelCom* Show();
    // The loaded port choice or nullptr.
    static SelCom* Loaded();

    ~SelCom() override;

    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command4_Click();
    void Command2_Click();

protected:
    // Closing the window without a confirmed port ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    SelCom();
    void Form_Load();

    bool handedOver_ = false;
};

} // namespace ktrf
