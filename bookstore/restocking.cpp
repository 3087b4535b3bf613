// The restocking and selling screens.
#include <climits>
#include <iostream>

#include "input.h"
#include "operations.h"
#include "shelf.h"
#include "store.h"

namespace {

// What differs between books and periodicals on one screen: the table shown before the choice and
// the two questions asked.
struct KindWords {
    void (*listTable)();
    const char* numberPrompt;
    const char* quantityPrompt;
};

// One screen as data, so that restocking and selling share the same control flow. The constants
// below fill the fields by position, so a reordered field means reordering both. act relies on
// fits having accepted the quantity.
struct ScreenWords {
    const char* heading;
    const char* kindPrompt;
    KindWords books;
    KindWords periodicals;
    bool (*fits)(const Publication& record, int quantity);  // else the quantity is asked again
    void (*act)(Publication& record, int quantity);
};

// Any quantity, negative ones too, as long as the stock still fits.
bool restockFits(const Publication& record, int quantity) {
    // Added as long long because an int sum could overflow before the test: 2147483647 + 1 gives
    // 2147483648 here and is refused.
    const long long stock = static_cast<long long>(record.stock) + quantity;
    return stock >= INT_MIN && stock <= INT_MAX;
}

// Adds without a check of its own; restockFits has already accepted the quantity for this record.
void restock(Publication& record, int quantity) {
    record.stock += quantity;
    std::cout << "库存增加成功！目前库存为：" << record.stock << std::endl;
}

// A plain function around the member, since the fits field cannot hold a pointer to a member
// function.
bool saleFits(const Publication& record, int quantity) { return record.saleFits(quantity); }

void sellCopies(Publication& record, int quantity) { record.sell(quantity); }

const ScreenWords restocking{">>>>>>>>>>入库书刊<<<<<<<<<<",
                             "要对哪类进行入库操作（输入0返回主菜单）:",
                             {listBooks, "要操作的书籍编号是：", "要增加的库存量是："},
                             {listPeriodicals, "要操作的期刊编号是：", "要增加的库存量是："},
                             restockFits,
                             restock};
const ScreenWords selling{">>>>>>>>>>销售书刊<<<<<<<<<<",
                          "要对哪类进行销售操作（输入0返回主菜单）:",
                          {listBooks, "要操作的书籍序号是：", "销售的库存量是："},
                          {listPeriodicals, "要操作的期刊序号是：", "要销售的库存量是："},
                          saleFits,
                          sellCopies};

template <typename Record>
void actOnTitle(const Shelf<Record>& shelf, const KindWords& words, const ScreenWords& screen) {
    // Points into the catalogue's own array, so act changes the stored title and not a copy.
    Record* record = pickTitle(shelf, words.listTable, words.numberPrompt);
    // pickTitle has already reported the wrong number; returning leads back to the question of
    // kind in kindMenu.
    if (!record) return;
    // The quantity is an argument, so it is read and accepted before act starts.
    screen.act(*record, askInt(words.quantityPrompt, [&](int quantity) { return screen.fits(*record, quantity); }));
}

// Capturing by reference is fine here: kindMenu calls both lambdas only while this function is
// still running.
void runScreen(const ScreenWords& screen) {
    kindMenu(
        screen.heading, screen.kindPrompt, [&] { actOnTitle(bookShelf(), screen.books, screen); },
        [&] { actOnTitle(periodicalShelf(), screen.periodicals, screen); });
}

}  // namespace

void restockTitles() { runScreen(restocking); }

void sellTitles() { runScreen(selling); }
