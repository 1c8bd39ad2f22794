#pragma once

// The register monitor window: its own port, line settings, command interval and slave
// address for the engine window; the lists of polled holding registers and coils with their
// dialogs and list files; the F7 coil toggle; and the chart of a data-log file.

#include "monitor/MonitorSysInf.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ktrf {

class ChartPicture;
class Form2;
class Form4;

// What Form4 deletes: 0 the chosen item of List1, 1 the chosen item of List2, 2 every item
// of List1, 3 every item of List2.
inline std::uint8_t DeleteMode = 0;

class Form1 final : public QWidget {
public:
    // Loads the window (its Form_Load runs here); the caller shows it.
    Form1();
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    static const QString kCaption;
    static const QString kListHeader;

    // Link settings.
    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr; // port
    QPushButton* Command6 = nullptr;
    QComboBox* Combo2 = nullptr; // baud rate
    QComboBox* Combo3 = nullptr; // data bits
    QComboBox* Combo4 = nullptr; // stop bits
    QComboBox* Combo5 = nullptr; // parity
    QGroupBox* Frame7 = nullptr;
    QLineEdit* Text2 = nullptr; // command interval
    QLineEdit* Text3 = nullptr; // slave address
    QGroupBox* Frame9 = nullptr;
    std::array<QPushButton*, 2> Command1{}; // start, stop

    // Lists.
    QGroupBox* Frame5 = nullptr;
    QListWidget* List1 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QListWidget* List2 = nullptr;
    std::array<QPushButton*, 2> Command3{}; // add
    std::array<QPushButton*, 2> Command4{}; // delete all
    QGroupBox* Frame8 = nullptr;
    QToolButton* Save = nullptr;
    QToolButton* Load = nullptr;
    QPushButton* Command5 = nullptr; // shows the chart
    QPushButton* Command7 = nullptr;

    // Chart panel.
    QFrame* Frame10 = nullptr;
    ChartPicture* PictureZ = nullptr;
    QLabel* Label21 = nullptr;
    std::array<QLabel*, 6> LabelY{};
    std::array<QLabel*, 15> Label4{};
    QPushButton* Command8 = nullptr;  // back
    QPushButton* Command9 = nullptr;  // manual save
    QPushButton* Command10 = nullptr; // history
    QPushButton* Command11 = nullptr; // redraw, never shown
    QCheckBox* Check1 = nullptr;
    QLineEdit* Text4 = nullptr;

    // Width of a grid column in chart units.
    std::int16_t GridStepX = 0;

    // Handlers.
    void Command1_Click(int Index);
    void Command3_Click(int Index);
    void Command4_Click(int Index);
    void Command5_Click();
    void Command6_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    void Save_Click();
    void Load_Click();
    // Key codes as the list boxes report them: 46 Delete, 118 F7.
    void List1_KeyDown(int KeyCode, int Shift);
    void List2_KeyDown(int KeyCode, int Shift);
    void PictureZ_MouseMove(int Button, int Shift, double X, double Y);

    // The settings string a start would build from the controls now (it may set Combo5 to
    // "无", as the start does).
    QString BuildCommSettings();

    // The open dialogs, or nullptr.
    Form2* AddDialog() const;
    Form4* DeleteDialog() const;
    // SysInf.dat, as the dialogs write it after a deletion.
    MonitorSysInf& SysInf() { return sysInf_; }
    bool Running() const { return running_; }

    static constexpr int kKeyDelete = 46;
    static constexpr int kKeyF7 = 118;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_QueryUnload();
    void ChartSetup();
    void DrawGrid();
    void SetLinkControlsEnabled(bool enabled);
    void ToggleChosenCoil();
    void ShowDeleteDialog();
    void ShowOver(QWidget* dialog);
    void BuildLinkGroups();
    void BuildListGroups();
    void BuildIdleGroups();
    void BuildChartPanel();

    MonitorSysInf sysInf_;
    QPointer<Form2> form2_;
    QPointer<Form4> form4_;
    bool running_ = false;
    int startDepth_ = 0;
    int fileDepth_ = 0;
};

} // namespace ktrf
