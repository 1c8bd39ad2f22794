#include "common/ModelTable.h"

#include "common/SharedState.h"

namespace ktrf {

const ModelInfo* ModelNamed(const QString& name) {
    // Model names are ASCII; anything else names no model.
    for (const QChar c : name) {
        if (c.unicode() > 0x7F) {
            return nullptr;
        }
    }
    const QByteArray latin = name.toLatin1();
    return ModelNamed(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
}

bool SetRegRange(const QString& Model) {
    const ModelInfo* model = ModelNamed(Model);
    if (model == nullptr || !model->block) {
        return false;
    }
    DRegStart = model->block->dStart;
    DRegEnd = model->block->dEnd;
    MRegStart = model->block->mStart;
    MRegEnd = model->block->mEnd;
    return true;
}

void InitMonitorFlags() {
    // The scan starts at register 0 and coil 0: the live values lie below the block.
    for (int i = 0; i < kImageSize; ++i) {
        DMonitor[static_cast<std::size_t>(i)] = i <= DRegEnd;
        MMonitor[static_cast<std::size_t>(i)] = i <= MRegEnd;
    }
}

} // namespace ktrf
