// The helpers the stock operations share: the one-pass compaction of
// find-and-delete and the exact-word match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shelf.h"

namespace {

// Counts how it is carried around.
struct Tracked {
    // Set from the constructor and carried along by copies and moves, so the id shows which
    // original record now sits in a place.
    int id = 0;
    // All Tracked objects share these counters, so the test zeroes them after filling the vector
    // and just before the call it measures.
    static inline int copies = 0, moves = 0;
    Tracked() = default;
    explicit Tracked(int id) : id(id) {}
    Tracked(const Tracked& other) : id(other.id) { ++copies; }
    // The source keeps its id after a move, so the counter alone tells that a move took place.
    Tracked(Tracked&& other) noexcept : id(other.id) { ++moves; }
    Tracked& operator=(const Tracked& other) {
        id = other.id;
        ++copies;
        return *this;
    }
    Tracked& operator=(Tracked&& other) noexcept {
        id = other.id;
        ++moves;
        return *this;
    }
};

// The callback returns true to drop a record and notes both the ids it is asked about and those it
// keeps; the result is checked against these notes.
TEST(CompactInOrder, AsksOnceInOrderKeepsOrderAndMovesEachKeptRecordAtMostOnce) {
    struct Case {
        const char* name;
        bool (*drop)(int id);
        int moves;  // exactly the kept records behind the first dropped one
    } const cases[] = {
        {"drop nothing", [](int) { return false; }, 0},
        {"drop everything", [](int) { return true; }, 0},
        {"drop every other", [](int id) { return id % 2 == 0; }, 5000},
        {"drop all but the last", [](int id) { return id != 9999; }, 1},
        {"drop only the first", [](int id) { return id == 0; }, 9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Tracked> records;
        records.reserve(10000);
        for (int id = 0; id < 10000; ++id) records.emplace_back(id);
        Tracked::copies = Tracked::moves = 0;
        std::vector<int> asked, expectedKept;
        const int kept = compactInOrder(records.data(), 10000, [&](const Tracked& record) {
            asked.push_back(record.id);
            if (c.drop(record.id)) return true;
            expectedKept.push_back(record.id);
            return false;
        });
        // Stops here on a wrong count, since the loop below indexes asked up to 9999.
        ASSERT_EQ(asked.size(), 10000u);
        for (int id = 0; id < 10000; ++id) ASSERT_EQ(asked[id], id);
        ASSERT_EQ(kept, static_cast<int>(expectedKept.size()));
        // Only the first kept places are compared; what compaction leaves behind them is not
        // checked.
        for (int i = 0; i < kept; ++i) ASSERT_EQ(records[i].id, expectedKept[i]);
        EXPECT_EQ(Tracked::copies, 0);
        // With the even ids dropped, record 0 leaves the first gap and the 5000 odd ids behind it
        // move once each; with nothing dropped there is no gap and the count is 0.
        EXPECT_EQ(Tracked::moves, c.moves);
    }
}

// Keys that match nothing include near misses: a title cut short, a trailing space, an ISBN
// without its last digit, a price and another letter case.
TEST(MatchesKey, WholeFieldsOnlyByteForByte) {
    const Book book(1, "9787302257646", "程序设计基础", 25, "张三");
    const Periodical periodical(1, "9787302257611", "电脑爱好者", 32, "北京大学出版社");
    const Book latin(1, "AbC", "Rust", 1, "Ann");
    struct Case {
        const char* key;
        bool book, periodical, latin;
    } const cases[] = {
        {"张三", true, false, false},
        {"9787302257646", true, false, false},
        {"程序设计基础", true, false, false},
        {"北京大学出版社", false, true, false},
        {"电脑爱好者", false, true, false},
        {"9787302257611", false, true, false},
        {"程序设计", false, false, false},
        {"张三 ", false, false, false},
        {"978730225764", false, false, false},
        {"25", false, false, false},
        {"", false, false, false},
        {"Rust", false, false, true},
        {"rust", false, false, false},
        {"abc", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(matchesKey(book, c.key), c.book);
        EXPECT_EQ(matchesKey(periodical, c.key), c.periodical);
        EXPECT_EQ(matchesKey(latin, c.key), c.latin);
    }
}

}  // namespace
