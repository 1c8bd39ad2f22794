#pragma once

// The input-type lists of the module models and their codes, and the panels' routines that
// fill, show and read them. The model table itself (and the register blocks) is below, in
// common/ModelTable.h.

#include "common/ModelTable.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QComboBox;

namespace ktrf {

// The input-type lists. InTypeTC holds entries 0..8; the per-channel entry 9 depends on the
// language and comes from InTypeTCPerChannel.
const QStringList& InTypeTC();
QString InTypeTCPerChannel(std::int16_t language);
const QStringList& InTypeRTD2();
const QStringList& InTypeRTD3();

// Fills a panel's module-wide input-type list for Model, with the per-channel entry where
// the model and the version of the selected search row offer it. A model outside the
// catalogue leaves the list empty and its enabled state as it was.
void FillInType(QComboBox* List, const QString& Model);
// Fills one per-channel input-type list: thermocouple models never get the per-channel
// entry; any other model gets its own family's list, so that codes read from its module can
// be shown and stored.
void FillChInType(QComboBox* List, const QString& Model);
// Selects the entry that shows Code; a code without an entry in the list leaves the
// selection as it was.
void ShowInType(QComboBox* List, const QString& Model, std::int16_t Code);
// The code to store for the selected entry (-1: no selection).
std::int16_t GetInType(const QString& Model, std::int16_t Entry);

} // namespace ktrf
