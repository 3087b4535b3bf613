// Title records and the program-wide catalogue state of the bookstore.
#pragma once

#include <array>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "encodings.h"

struct Publication {
    std::string isbn = "00000000";
    std::string title = "默认书籍";
    int stock = 0;
    double price = 0;
    double lastSaleAmount = 0;

    Publication() = default;
    Publication(std::string isbn, std::string title, int stock, double price);

    // Takes copies out of stock and books the sale in the running total. A
    // quantity above the stock is refused with a message; any other must fit.
    void sell(int quantity);
    // Whether a sale keeps every figure sound: the stock left fits in 32 bits,
    // the amount and the new total are finite. True for a quantity above the
    // stock, which sell refuses itself.
    bool saleFits(int quantity) const;
};

struct Book : Publication {
    std::string author;

    Book() = default;
    Book(int stock, std::string isbn, std::string title, double price, std::string author);
};

struct Periodical : Publication {
    std::string publisher;

    Periodical() = default;
    Periodical(int stock, std::string isbn, std::string title, double price, std::string publisher);
};

// The kind-specific text field: author of a book, publisher of a periodical.
inline std::string& extraField(Book& book) { return book.author; }
inline const std::string& extraField(const Book& book) { return book.author; }
inline std::string& extraField(Periodical& periodical) { return periodical.publisher; }
inline const std::string& extraField(const Periodical& periodical) { return periodical.publisher; }

// One fixed-width row; also adds the left flag to the console's format state.
std::ostream& writeTitleRow(std::ostream& out, const Book& book);
std::ostream& writeTitleRow(std::ostream& out, const Periodical& periodical);

constexpr int titleCapacity = 10000;

// A fixed array of records in which every slot reads as a default record
// until written. Slots are built on first touch, so the thousands of unused
// ones cost nothing at start; the storage is reserved once and never moves.
template <typename Record, int capacity>
class TitleArray {
public:
    TitleArray() { slots_.reserve(capacity); }

    Record& operator[](int index) { return touch(index); }
    const Record& operator[](int index) const { return touch(index); }
    // The built slots, contiguous; every slot in use is built.
    Record* data() { return slots_.data(); }

private:
    Record& touch(int index) const {
        if (index >= static_cast<int>(slots_.size())) slots_.resize(static_cast<size_t>(index) + 1);
        return slots_[static_cast<size_t>(index)];
    }
    mutable std::vector<Record> slots_;
};
constexpr int accountSlots = 5;
using AccountSlots = std::array<std::string, accountSlots>;

// ID.txt as read: its first five words as the program holds them (GBK;
// words it lacked as empty slots), the encoding an editor wrote it in, each
// word as the file holds it, so that a name the program did not change is
// saved back byte for byte, whatever it holds, and its line ends.
struct AccountFile {
    AccountSlots words;
    platform::Encoding encoding = platform::Encoding::gbk;
    AccountSlots written;
    platform::LineEnds ends;  // as the file had them
};

struct Catalogue {
    TitleArray<Book, titleCapacity> books;
    int bookCount = 2;
    TitleArray<Periodical, titleCapacity> periodicals;
    int periodicalCount = 2;
    double salesTotal = 0;
    bool salesRecorded = false;
    AccountSlots AccountList;  // slots 1 to 5
    std::string currentUser;
    std::optional<int> loginSlot;  // none for the default account
    // ID.txt as this run last read or saved it; nothing while it has read
    // none. Another bookstore in the same folder may have saved since.
    std::optional<AccountFile> listOnFile;
    // Why an ID.txt that was there at the last login could not be read; empty
    // where it was read or missing. Such a list is never overwritten.
    std::string unreadableAtLogin;
    std::fstream dataFile;  // unused: ID.txt and the exports are read and written whole through the platform

    Catalogue();
};

extern Catalogue catalogue;
