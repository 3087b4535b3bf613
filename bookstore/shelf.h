// One kind of title as the stock operations see it: its array and its count.
// Books and periodicals share one record shape, so every operation is written
// once over a Shelf and the public functions of operations.h pick the kind.
#pragma once

#include <iostream>
#include <utility>

#include "catalogue.h"
#include "input.h"

template <typename Record>
struct Shelf {
    TitleArray<Record, titleCapacity>& records;
    int& count;

    Record* begin() const { return records.data(); }
    Record* end() const { return records.data() + count; }
    bool full() const { return count >= titleCapacity; }
    // Title number n of the tables (1 to count), or nullptr.
    Record* numbered(int n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }
};

// The kind's table listed, then a title picked by its number; a number that
// names none (or no number) is told as such and gives nullptr.
template <typename Record>
Record* pickTitle(const Shelf<Record>& shelf, void (*listTable)(), const char* numberPrompt) {
    listTable();
    std::cout << numberPrompt;
    Record* record = shelf.numbered(readInt().value_or(0));
    if (!record) std::cerr << "序号错误，请检查。" << std::endl;
    return record;
}

inline Shelf<Book> bookShelf() { return {catalogue.books, catalogue.bookCount}; }
inline Shelf<Periodical> periodicalShelf() { return {catalogue.periodicals, catalogue.periodicalCount}; }

// Walks [first, first + count) in order, asking drop(record) exactly once per
// record, and closes the gaps in the same pass: every kept record is moved at
// most once, so the cost is linear however many are dropped. Returns the new
// count; the order of the kept records is unchanged.
template <typename Record, typename Drop>
int compactInOrder(Record* first, int count, Drop drop) {
    int kept = 0;
    for (int read = 0; read < count; ++read) {
        if (drop(first[read])) continue;
        if (read != kept) first[kept] = std::move(first[read]);
        ++kept;
    }
    return kept;
}

// The exact-word search of item 4: the author or publisher, the ISBN or the title.
template <typename Record>
bool matchesKey(const Record& record, const std::string& key) {
    return extraField(record) == key || record.isbn == key || record.title == key;
}
