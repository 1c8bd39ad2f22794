/*
 * The station picker of the partial search. The constructor lays out one check box per station in
 * rows of 15 over three buttons. Form_Load sets the texts by Language and ticks the boxes from the
 * LocalEnable bit map. OK_Click writes the ticks back into LocalEnable, saves and closes. Show
 * reuses the loaded picker through g_loaded or loads a new one, and Form_QueryUnload and the
 * destructor forget it, so a later Show loads a fresh picker.
 */
#include "search/LocalStation.h"

#include "common/SharedState.h"
#include "search/LoadedWindow.h"
#include "search/SearchFiles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdint>

namespace ktrf {

namespace {
LoadedWindow<LocalStation> g_loaded;
constexpr int kColumns = 15;

// Box i (station i + 1) is bit i % 32 of word i / 32: box 40, station 41, is bit 8 of word 1.
bool StationBit(int i) {
    const auto word = static_cast<std::uint32_t>(LocalEnable[static_cast<std::size_t>(i / 32)]);
    return ((word >> (i % 32)) & 1U) != 0;
}
} // namespace

LocalStation::LocalStation(QWidget* opener) : ChainedWindow(opener) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < kBoxes; ++i) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // The 255 boxes in 15 columns fill exactly 17 rows; box 16 lands in row 1, column 1.
        grid->addWidget(box, i / kColumns, i % kColumns);
        Check1[static_cast<std::size_t>(i)] = box;
    }
    // Station 1 is always searched.
    Check1[0]->setEnabled(false);

    CommandAllSel = new QPushButton(this);
    CommandAllSel->setObjectName(QStringLiteral("CommandAllSel"));
    CommandClr = new QPushButton(this);
    CommandClr->setObjectName(QStringLiteral("CommandClr"));
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    for (QPushButton* b : {CommandAllSel, CommandClr, OK}) {
        b->setMinimumWidth(100);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CommandAllSel);
    buttons->addSpacing(24);
    buttons->addWidget(CommandClr);
    buttons->addSpacing(24);
    buttons->addWidget(OK);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(grid);
    column->addLayout(buttons);

    connect(CommandAllSel, &QPushButton::clicked, this, [this] { CommandAllSel_Click(); });
    connect(CommandClr, &QPushButton::clicked, this, [this] { CommandClr_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });

    Form_Load();
    // The size is fixed only after Form_Load, so the size hint already allows for the texts it
    // sets.
    setFixedSize(sizeHint());
}

LocalStation::~LocalStation() {
    g_loaded.forget(this);
}

LocalStation* LocalStation::Show(QWidget* opener) {
    LocalStation* window = g_loaded.getOrLoad([opener] { return new LocalStation(opener); });
    window->showAboveOpener();
    return window;
}

LocalStation* LocalStation::Loaded() {
    return g_loaded.get();
}

void LocalStation::Form_Load() {
    const bool english = Language == 1;
    setWindowTitle(english ? QStringLiteral("Local station number selection")
                           : QStringLiteral("局部搜索站号选择"));
    CommandAllSel->setText(english ? QStringLiteral("All") : QStringLiteral("全 选"));
    CommandClr->setText(english ? QStringLiteral("Clr") : QStringLiteral("清除"));
    OK->setText(english ? QStringLiteral("OK") : QStringLiteral("确  认"));
    for (int i = 0; i < kBoxes; ++i) {
        QCheckBox* box = Check1[static_cast<std::size_t>(i)];
        box->setText(QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // Box 0 is ticked whatever its bit says.
        box->setChecked(i == 0 || StationBit(i));
    }
}

void LocalStation::CommandAllSel_Click() {
    for (QCheckBox* box : Check1) {
        box->setChecked(true);
    }
}

void LocalStation::CommandClr_Click() {
    // Starting at 1 leaves station 1's disabled box ticked.
    for (int i = 1; i < kBoxes; ++i) {
        Check1[static_cast<std::size_t>(i)]->setChecked(false);
    }
}

void LocalStation::OK_Click() {
    // The words start at zero, so a station unticked here loses its bit from the earlier map. Bit
    // 31 of word 7 has no box and always ends up cleared.
    std::array<std::uint32_t, 8> words{};
    words[0] = 1U; // station 1 is always in the map
    for (int i = 0; i < kBoxes; ++i) {
        if (Check1[static_cast<std::size_t>(i)]->isChecked()) {
            words[static_cast<std::size_t>(i / 32)] |= 1U << (i % 32);
        }
    }
    for (std::size_t k = 0; k < words.size(); ++k) {
        // A word with bit 31 set is stored as a negative value with the same bits.
        LocalEnable[k] = static_cast<std::int32_t>(words[k]);
    }
    SaveSysInf();
    close();
}

void LocalStation::Form_QueryUnload() {
    // Forgetting the picker here, before the base unload, makes a Show that arrives while it is
    // closing load a new picker instead of returning this one.
    g_loaded.forget(this);
    ChainedWindow::Form_QueryUnload();
}

} // namespace ktrf
