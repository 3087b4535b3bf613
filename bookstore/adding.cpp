// Entering a new title at the end of its kind's array.
#include <iostream>

#include "input.h"
#include "operations.h"
#include "shelf.h"

namespace {

struct AddingWords {
    bool rule;  // a line of hyphens opens the book screen only
    const char* countLine;
    const char* namePrompt;
    const char* extraPrompt;
    const char* kind;  // names the kind in the refusal of a full array
};

const AddingWords bookWords{true, "正在添加新的书籍信息，当前已有书籍数目:", "请输入书名：", "请输入作者名：", "书籍"};
const AddingWords periodicalWords{false, "正在添加新的期刊信息，当前已有期刊数目:", "请输入期刊名：",
                                  "请输入出版社名：", "期刊"};

template <typename Record>
void addTitle(const Shelf<Record>& shelf, const AddingWords& words) {
    if (shelf.full()) {  // refused before any prompt; nothing is ever stored past the array
        std::cerr << words.kind << "已达上限" << titleCapacity << "种，无法继续添加。" << std::endl;
        return;
    }
    if (words.rule) std::cout << "------------------------------------------" << std::endl;
    std::cout << words.countLine << shelf.count << std::endl;
    std::cout << "输入ISBN号：";
    std::string isbn = readWord();
    std::cout << words.namePrompt;
    std::string title = readWord();
    const int stock = askInt("请输入库存：");
    const double price = askDouble("请输入价格：");
    std::cout << words.extraPrompt;
    std::string extra = readWord();
    shelf.records[shelf.count] = Record(stock, std::move(isbn), std::move(title), price, std::move(extra));
    ++shelf.count;
    std::cout << "添加成功！" << std::endl;
}

}  // namespace

void addBook() { addTitle(bookShelf(), bookWords); }

void addPeriodical() { addTitle(periodicalShelf(), periodicalWords); }
