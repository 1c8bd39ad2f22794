#pragma once

// Takes typed values off the front of a fuzzer's input; past the end everything reads as 0.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace ktrf::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>((byte() << 8) | byte()); }
    std::uint32_t u32() { return (std::uint32_t{u16()} << 16) | u16(); }
    bool flag() { return (byte() & 1) != 0; }
    // Up to `max` bytes, the count taken from the input.
    QByteArray bytes(std::size_t max) {
        std::size_t n = byte();
        n = n > max ? max : n;
        n = n > size_ - pos_ ? size_ - pos_ : n;
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return out;
    }
    QByteArray rest() {
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_),
                       static_cast<qsizetype>(size_ - pos_));
        pos_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace ktrf::fuzz
