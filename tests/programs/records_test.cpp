/*
 * Checks what a sale changes and how a title row is laid out. A sale updates the item's stock and
 * last amount together with the running total in the shared catalogue, so both sides are compared.
 * The row tests depend on the format flags of std::cout, which writing a row changes even when the
 * row goes to another stream. Both kinds of state outlive a single call, so loops over cases must
 * reset them before each round.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "catalogue.h"
#include "console_capture.h"

namespace {

using Sell = ConsoleCapture;

struct SellCase {
    const char* name;
    int stock;
    double price;
    int quantity;
    int stockAfter;
    // Expected both as the item's last sale and as the catalogue total, which agree because each
    // case starts from 0.
    double amount;
    bool recorded;
    // Default stream precision is six significant digits, so 2000000 * 1.25 prints as 2.5e+06
    // while 4750 prints in full.
    const char* out;
    const char* err;
};

TEST_F(Sell, TakesCopiesAndBooksTheAmount) {
    const SellCase cases[] = {
        {"whole stock", 190, 25, 190, 0, 4750, true, "销售成功！目前库存为：0\n销售额为：4750\n", ""},
        {"one too many", 3, 25, 4, 3, 0, false, "", "库存不足，请检查，目前库存仅有3。\n"},
        {"zero copies", 3, 25, 0, 3, 0, true, "销售成功！目前库存为：3\n销售额为：0\n", ""},
        {"negative quantity", 3, 2.5, -2, 5, -5, true, "销售成功！目前库存为：5\n销售额为：-5\n", ""},
        {"fractional price", 10, 32.5, 1, 9, 32.5, true, "销售成功！目前库存为：9\n销售额为：32.5\n", ""},
        {"exponent notation", 2000000, 1.25, 2000000, 0, 2.5e6, true, "销售成功！目前库存为：0\n销售额为：2.5e+06\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console_->clear();
        catalogue.salesTotal = 0;
        catalogue.salesRecorded = false;
        Book book(c.stock, "1", "t", c.price, "a");
        book.sell(c.quantity);
        EXPECT_EQ(book.stock, c.stockAfter);
        EXPECT_EQ(book.lastSaleAmount, c.amount);
        EXPECT_EQ(catalogue.salesTotal, c.amount);
        EXPECT_EQ(catalogue.salesRecorded, c.recorded);
        EXPECT_EQ(console_->out(), c.out);
        EXPECT_EQ(console_->err(), c.err);
    }
}

TEST_F(Sell, SalesAddUpAndRefusalKeepsTheRecord) {
    Periodical periodical(10, "1", "t", 25, "p");
    periodical.sell(2);
    periodical.sell(2);
    EXPECT_EQ(catalogue.salesTotal, 100);
    EXPECT_EQ(periodical.lastSaleAmount, 50);
    // Two sales leave 10 - 4 = 6 copies, so 7 is refused and must change neither the stock nor
    // either amount.
    periodical.sell(7);
    EXPECT_EQ(periodical.stock, 6);
    EXPECT_EQ(periodical.lastSaleAmount, 50);
    EXPECT_EQ(catalogue.salesTotal, 100);
}

using WriteTitleRow = ConsoleCapture;

// The default author is empty and shows as 20 blanks; price and stock are each a 0 padded to 15.
const std::string defaultRowLeft = "00000000\t默认书籍" + std::string(17, ' ') + std::string(20, ' ') + "0" +
                                   std::string(14, ' ') + "0" + std::string(14, ' ') + "\n";
const std::string defaultRowRight = "00000000\t" + std::string(17, ' ') + "默认书籍" + std::string(20, ' ') +
                                    std::string(14, ' ') + "0" + std::string(14, ' ') + "0\n";

TEST_F(WriteTitleRow, ConsoleRowsFollowTheSharedAdjustment) {
    struct Case {
        const char* name;
        std::ios::fmtflags before;
        const std::string& row;
    } const cases[] = {
        {"no adjustment yet: the row adds left", {}, defaultRowLeft},
        {"right already set: left is only added", std::ios::right, defaultRowRight},
        {"internal set by the sales screen", std::ios::internal, defaultRowRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console_->clear();
        std::cout.flags(std::ios::dec | std::ios::skipws | c.before);
        writeTitleRow(std::cout, Book());
        EXPECT_EQ(console_->out(), c.row);
        // The left flag is added without clearing the others. Two adjustment bits together do not
        // count as left, so the padding goes in front, as in defaultRowRight.
        EXPECT_EQ(std::cout.flags() & std::ios::adjustfield, c.before | std::ios::left);
    }
}

TEST_F(WriteTitleRow, FileRowsAreRightAdjustedAndMarkOnlyTheConsole) {
    std::ostringstream file;
    EXPECT_EQ(&writeTitleRow(file, Periodical()), &file);
    // The file stream has no adjustment of its own, and streams then pad in front; the left flag
    // lands on std::cout instead.
    EXPECT_EQ(file.str(), defaultRowRight);
    EXPECT_EQ(file.flags() & std::ios::adjustfield, std::ios::fmtflags{});
    EXPECT_EQ(std::cout.flags() & std::ios::adjustfield, std::ios::left);
    EXPECT_EQ(console_->out(), "");
}

// A field width is only a minimum: the long title is printed whole and the author follows without
// a gap.
TEST_F(WriteTitleRow, LongValuesPushTheNextColumns) {
    Book book(7, "9787302257646", "一二三四五六七八九十十一十二十三", 25.5, "作者");
    writeTitleRow(std::cout, book);
    EXPECT_EQ(console_->out(), "9787302257646\t一二三四五六七八九十十一十二十三作者" + std::string(16, ' ') + "25.5" +
                                   std::string(11, ' ') + "7" + std::string(14, ' ') + "\n");
}

}  // namespace
