#include "common/FlagList.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace ktrf {
namespace {

// Every answer of the bit list against a plain byte-per-flag walk, for patterns that put flags
// on the edges of a word (64) and of a summary word (4096) and at both ends of the list.
TEST(FlagList, AnswersAsAPlainWalkDoes) {
    const std::vector<std::vector<int>> patterns = {
        {},
        {0},
        {65535},
        {63, 64},
        {4095, 4096, 4097},
        {0, 1, 2, 31, 32, 127, 128, 8191, 8192, 40000, 65534, 65535},
    };
    std::mt19937 random(7);
    std::vector<std::vector<int>> all = patterns;
    all.emplace_back();
    for (int k = 0; k < 300; ++k) {
        all.back().push_back(static_cast<int>(random() % 65536));
    }
    for (const auto& flagged : all) {
        auto list = std::make_unique<FlagList>();
        std::vector<bool> plain(65536);
        // Set and clear some twice, so that a word emptied again is dropped from the summary.
        for (int i : flagged) {
            (*list)[static_cast<std::size_t>(i ^ 1)] = true;
            (*list)[static_cast<std::size_t>(i ^ 1)] = false;
        }
        for (int i : flagged) {
            (*list)[static_cast<std::size_t>(i)] = true;
            plain[static_cast<std::size_t>(i)] = true;
        }
        SCOPED_TRACE(::testing::Message() << flagged.size() << " flags");
        const auto plainNext = [&](int from) {
            for (int i = std::max(from, 0); i < 65536; ++i) {
                if (plain[static_cast<std::size_t>(i)]) {
                    return i;
                }
            }
            return -1;
        };
        const auto plainPrevious = [&](int last, int first) {
            for (int i = std::min(last, 65535); i >= std::max(first, 0); --i) {
                if (plain[static_cast<std::size_t>(i)]) {
                    return i;
                }
            }
            return -1;
        };
        for (int from = -3; from <= 65537; from += from < 200 || from > 65400 ? 1 : 61) {
            ASSERT_EQ(list->next(from), plainNext(from)) << "from " << from;
            for (int span : {0, 1, 63, 64, 512, 5000}) {
                ASSERT_EQ(list->previous(from + span, from), plainPrevious(from + span, from))
                    << "in " << from << ".." << from + span;
            }
        }
        for (int i = 0; i < 65536; ++i) {
            ASSERT_EQ((*list)[static_cast<std::size_t>(i)], plain[static_cast<std::size_t>(i)]);
        }
    }
}

TEST(FlagList, FillAndRanges) {
    auto list = std::make_unique<FlagList>();
    list->fill(true);
    EXPECT_EQ(list->next(65535), 65535);
    list->setRange(-5, 65535, false);
    EXPECT_EQ(list->next(0), -1);
    EXPECT_EQ(*list, FlagList{});
    list->setRange(100, 70000, true);
    EXPECT_EQ(list->next(0), 100);
    EXPECT_EQ(list->previous(65535, 0), 65535);
    list->fill(false);
    EXPECT_EQ(list->previous(65535, 0), -1);
}

} // namespace
} // namespace ktrf
