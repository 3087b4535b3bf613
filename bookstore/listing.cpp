// The two stock tables on the console and the stock export.
#include <iomanip>
#include <iostream>
#include <sstream>

#include "exports.h"
#include "files.h"
#include "operations.h"
#include "shelf.h"

namespace {

struct Columns {
    const char* name;    // 书名 / 期刊名
    const char* extra;   // 作者 / 出版社
    int filePriceWidth;  // the price column of 期刊.txt is 20 wide
};

const Columns bookColumns{"书名", "作者", 15};
const Columns periodicalColumns{"期刊名", "出版社", 20};

void writeHeader(std::ostream& out, const Columns& columns, int priceWidth) {
    out << std::setw(25) << columns.name << std::setw(20) << columns.extra << std::setw(priceWidth) << "价格"
        << std::setw(15) << "库存" << std::endl;
}

template <typename Record>
void listTable(const Shelf<Record>& shelf, const char* titleLine, const Columns& columns) {
    std::cout << titleLine << std::endl;
    std::cout.setf(std::ios::left);  // only added: the console's adjustment is shared state
    std::cout << "序号\tISBN\t\t";
    writeHeader(std::cout, columns, 15);
    int number = 0;
    for (const Record& record : shelf) writeTitleRow(std::cout << ++number << "\t", record);
    std::cout << std::endl;
}

// Writes one export file as a whole; false when it could not be written,
// which is then reported on the error stream. A fresh stream formats it, so
// its fields are right-adjusted whatever the console's state.
template <typename Record>
bool exportFile(const Shelf<Record>& shelf, const char* fileName, const Columns& columns) {
    std::ostringstream file;
    file << "ISBN\t\t";
    writeHeader(file, columns, columns.filePriceWidth);
    for (const Record& record : shelf) writeTitleRow(file, record);
    return saveExport(fileName, file.str());
}

}  // namespace

void listBooks() { listTable(bookShelf(), "———————— 书籍类 ————————", bookColumns); }

void listPeriodicals() { listTable(periodicalShelf(), "———————— 期刊类 ————————", periodicalColumns); }

void exportStock() {
    const platform::EndingHeld untilTold;  // Ctrl-C in the middle of the saves ends the program once they are told
    const bool books = exportFile(bookShelf(), "书籍.txt", bookColumns);
    std::cout.setf(std::ios::left);  // the console gets the flag whether or not a file can be written
    const bool periodicals = exportFile(periodicalShelf(), "期刊.txt", periodicalColumns);
    if (books && periodicals) std::cout << "已成功输出为'书籍.txt'与'期刊.txt'" << std::endl;
}
