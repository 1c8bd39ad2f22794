#pragma once

// The search window opens a found module's parameter window through its OpenPanel hook; this
// is what fills it: the window of the row's model family, loaded, started and shown.

#include <QString>

class QWidget;

namespace ktrf {

class PanelWindow;

// Makes a family's window, not yet loaded.
using PanelFactory = PanelWindow* (*)();

// The panel family of a model ("K4210", "V3238", "V3165"), or an empty text.
QString PanelFamilyOf(const QString& model);
// The factory of a family's window, or nullptr while it has none.
PanelFactory PanelFactoryOf(const QString& family);

// Loads a made window (its own set-up, then the engine start) and shows it; nullptr when the
// start failed and the window has closed itself.
QWidget* ShowPanel(PanelWindow* window);

// Loads the window of row selModule's family and starts it; the window is shown and returned
// when its engine start succeeded. nullptr when the model has no window or the start failed
// (the window has then closed itself and shown the search window again).
QWidget* OpenPanelWindow(int selModule);

// Fills the search window's hook with OpenPanelWindow.
void InstallOpenPanel();

} // namespace ktrf
