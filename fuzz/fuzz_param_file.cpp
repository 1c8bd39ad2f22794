// The parameter file reader on arbitrary bytes: it must end, stay inside the images and give
// back what it reads when the same text is written again.

#include "panels/ParamFile.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in;
    in.setData(text);
    in.open(QIODevice::ReadOnly);
    // Kept between runs: the reader may start from any image content.
    static const auto images = std::make_unique<ktrf::ParamImages>();
    if (!ktrf::ReadParamText(in, *images)) {
        return 0;
    }
    // What was read, written and read again, is the same.
    const QByteArray written = ktrf::WriteParamText(*images, 0, 99, 0, 79);
    QBuffer again;
    again.setData(written);
    again.open(QIODevice::ReadOnly);
    // Every register and coil compared below is written, so no reset is needed.
    static const auto reread = std::make_unique<ktrf::ParamImages>();
    if (!ktrf::ReadParamText(again, *reread)) {
        std::abort();
    }
    for (int i = 0; i <= 99; ++i) {
        if (reread->d[static_cast<std::size_t>(i)] != images->d[static_cast<std::size_t>(i)]) {
            std::abort();
        }
    }
    for (int i = 0; i <= 79; ++i) {
        if (reread->m[static_cast<std::size_t>(i)] != images->m[static_cast<std::size_t>(i)]) {
            std::abort();
        }
    }
    return 0;
}
