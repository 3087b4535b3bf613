/*
 * Builds the two kinds of title record, sells copies of one and writes its table row. A sale
 * lowers the record's own stock and adds to the running total in the shared catalogue. sell checks
 * only for a shortage, so saleFits has to be asked first with the same quantity to keep both
 * numbers in range.
 */
#include <climits>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <utility>

#include "catalogue.h"

Publication::Publication(std::string isbn, std::string title, int stock, double price)
    : isbn(std::move(isbn)), title(std::move(title)), stock(stock), price(price) {}

// The stock comes first here but third in Publication. ISBN and title are both strings, so
// swapping them would still compile.
Book::Book(int stock, std::string isbn, std::string title, double price, std::string author)
    : Publication(std::move(isbn), std::move(title), stock, price), author(std::move(author)) {}

Periodical::Periodical(int stock, std::string isbn, std::string title, double price, std::string publisher)
    : Publication(std::move(isbn), std::move(title), stock, price), publisher(std::move(publisher)) {}

void Publication::sell(int quantity) {
    if (quantity > stock) {
        std::cerr << "库存不足，请检查，目前库存仅有" << stock << "。" << std::endl;
        return;
    }
    stock -= quantity;
    std::cout << "销售成功！目前库存为：" << stock << std::endl;
    // Selling 4 copies at 2.5 from a stock of 10 leaves 6 and adds 10 to the total.
    lastSaleAmount = static_cast<double>(quantity) * price;
    catalogue.salesTotal += lastSaleAmount;
    std::cout << "销售额为：" << lastSaleAmount << std::endl;
    catalogue.salesRecorded = true;
}

bool Publication::saleFits(int quantity) const {
    // A shortage passes on purpose: sell then reports it and changes nothing, whereas false would
    // have the quantity asked again.
    if (quantity > stock) return true;
    // A negative quantity raises the stock, hence the upper limit and the wider type for the
    // subtraction.
    const long long left = static_cast<long long>(stock) - quantity;
    const double amount = static_cast<double>(quantity) * price;
    return left <= INT_MAX && std::isfinite(amount) && std::isfinite(catalogue.salesTotal + amount);
}

namespace {

std::ostream& writeRow(std::ostream& out, const Publication& record, const std::string& extra) {
    // The console's adjustment is shared state: only ever added to, never reset.
    std::cout.setf(std::ios::left);
    // setw gives a minimum width for one output only; a longer title is not cut and pushes the
    // later columns right.
    return out << record.isbn << "\t" << std::setw(25) << record.title << std::setw(20) << extra << std::setw(15)
               << record.price << std::setw(15) << record.stock << std::endl;
}

}  // namespace

std::ostream& writeTitleRow(std::ostream& out, const Book& book) { return writeRow(out, book, book.author); }

std::ostream& writeTitleRow(std::ostream& out, const Periodical& periodical) {
    return writeRow(out, periodical, periodical.publisher);
}
