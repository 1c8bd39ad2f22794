#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace ktrf {

// One flag per register or coil number, read like an array of bool. The scan asks for the next
// flagged number on every request, usually past the last flagged one to the end of the list:
// as bits with a summary of which words hold any, that costs a few words, where a byte per flag
// walks 64 KiB (and pulls it through the cache) at each request of a process that otherwise
// sleeps.
class FlagList {
public:
    static constexpr std::int32_t kSize = 65536;

    class reference {
    public:
        reference(FlagList& list, std::int32_t i) : list_(list), i_(i) {}
        reference(const reference&) = default;
        reference& operator=(bool on) {
            list_.set(i_, on);
            return *this;
        }
        reference& operator=(const reference& other) { return *this = static_cast<bool>(other); }
        operator bool() const {
            return list_.test(i_);
        } // NOLINT: reads like the bool it stands for
        ~reference() = default;

    private:
        FlagList& list_;
        std::int32_t i_;
    };

    static constexpr std::size_t size() { return kSize; }

    bool operator[](std::size_t i) const { return test(static_cast<std::int32_t>(i)); }
    reference operator[](std::size_t i) { return {*this, static_cast<std::int32_t>(i)}; }

    bool test(std::int32_t i) const {
        return (words_[static_cast<std::size_t>(i) >> 6] >> (i & 63) & 1U) != 0;
    }

    void set(std::int32_t i, bool on) {
        const std::size_t w = static_cast<std::size_t>(i) >> 6;
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        words_[w] = on ? words_[w] | bit : words_[w] & ~bit;
        const std::uint64_t used = std::uint64_t{1} << (w & 63);
        summary_[w >> 6] = words_[w] != 0 ? summary_[w >> 6] | used : summary_[w >> 6] & ~used;
    }

    // Flags first..last (inclusive) set to `on`; a range outside the list is cut to it.
    void setRange(std::int32_t first, std::int32_t last, bool on) {
        for (std::int32_t i = first < 0 ? 0 : first; i <= last && i < kSize; ++i) {
            set(i, on);
        }
    }

    void fill(bool on) {
        words_.fill(on ? ~std::uint64_t{0} : 0);
        summary_.fill(on ? ~std::uint64_t{0} : 0);
    }

    // The first flagged number at or after `from` (a negative one counts as 0); -1 when none.
    std::int32_t next(std::int32_t from) const {
        if (from >= kSize) {
            return -1;
        }
        const auto start = static_cast<std::uint32_t>(from < 0 ? 0 : from);
        std::uint32_t w = start >> 6;
        const std::uint64_t here = words_[w] & (~std::uint64_t{0} << (start & 63));
        if (here != 0) {
            return static_cast<std::int32_t>(w * 64 +
                                             static_cast<unsigned>(std::countr_zero(here)));
        }
        // The next word that holds any flag, from the summary.
        for (++w; w < kWords; w = (w | 63) + 1) {
            const std::uint64_t used = summary_[w >> 6] & (~std::uint64_t{0} << (w & 63));
            if (used != 0) {
                const std::uint32_t found =
                    (w & ~63U) + static_cast<unsigned>(std::countr_zero(used));
                return static_cast<std::int32_t>(
                    found * 64 + static_cast<unsigned>(std::countr_zero(words_[found])));
            }
        }
        return -1;
    }

    // The last flagged number in first..last (inclusive, cut to the list); -1 when none.
    std::int32_t previous(std::int32_t last, std::int32_t first) const {
        if (last >= kSize) {
            last = kSize - 1;
        }
        if (first < 0) {
            first = 0;
        }
        for (std::int32_t w = last >> 6; w >= first >> 6 && last >= first; --w) {
            std::uint64_t bits = words_[static_cast<std::size_t>(w)];
            if (w == last >> 6) {
                bits &= ~std::uint64_t{0} >> (63 - (last & 63));
            }
            if (w == first >> 6) {
                bits &= ~std::uint64_t{0} << (first & 63);
            }
            if (bits != 0) {
                return w * 64 + 63 - std::countl_zero(bits);
            }
        }
        return -1;
    }

    bool operator==(const FlagList&) const = default;

private:
    static constexpr std::uint32_t kWords = kSize / 64;
    std::array<std::uint64_t, kWords> words_{};
    // Bit w: word w holds a flag.
    std::array<std::uint64_t, kWords / 64> summary_{};
};

} // namespace ktrf
