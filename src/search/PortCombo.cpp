#include "search/PortCombo.h"

#include "engine/PortList.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"

#include <QComboBox>

namespace ktrf {

void ListComPorts(QComboBox* Cbo) {
    Cbo->clear();
    Cbo->addItems(PortEntries(platform::services().ports->names()));
    if (Cbo->count() > 0) {
        Cbo->setCurrentIndex(0);
    }
}

} // namespace ktrf
