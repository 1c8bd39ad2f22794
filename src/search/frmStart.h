#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

class QGroupBox;

namespace ktrf {

// The start window's line on who makes the program.
QString MakerLine();
// The README that comes with the program in the folder `programDir`: beside it, or, for a
// program run where it was built (build/ktrf), in the folder above. Empty when neither is a
// plain file with something in it.
QString ProgramReadme(const QString& programDir);
// The start window's line on where the documentation is: the README at `readme` while that
// file is there, else where it comes with the program.
QString DocumentationLine(const QString& readme);

// A label that reports a left click released over it.
class ClickLabel final : public QLabel {
public:
    explicit ClickLabel(QWidget* parent) : QLabel(parent) {}
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The window every run starts with: the user picks the interface language by a flag or the
// word under it, and the window hands over to the port choice.
class frmStart final : public QWidget {
public:
    // Loads and shows the start window.
    static frmStart* Show();
    // The loaded start window or nullptr.
    static frmStart* Loaded();

    ~frmStart() override;

    QGroupBox* Frame1 = nullptr;
    std::array<ClickLabel*, 3> imgLogo{};
    std::array<ClickLabel*, 2> Label2{};
    std::array<QLabel*, 2> lblCompany{};

    // The language choice; the flag and its word act alike. Index 0 Chinese, 1 English; the
    // third picture carries no choice.
    void imgLogo_Click(int Index);
    void Label2_Click(int Index) { imgLogo_Click(Index); }

protected:
    // Closing the window without a choice ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    frmStart();

    bool handedOver_ = false;
};

} // namespace ktrf
