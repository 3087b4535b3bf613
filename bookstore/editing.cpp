// Changing one field of one title.
#include <iostream>

#include "input.h"
#include "operations.h"
#include "shelf.h"

namespace {

struct EditingWords {
    void (*listTable)();
    const char* numberPrompt;
    const char* fieldMenu;
};

// The numbers in the menu text must agree with the cases in editTitle, which is shared by both
// kinds.
const EditingWords bookWords{listBooks, "要操作的书籍编号是：",
                             "1.ISBN\t2.书籍名称\t3.作者\t4.库存量\t5.价格\t0.放弃修改"};
const EditingWords periodicalWords{listPeriodicals, "要操作的期刊编号是：",
                                   "1.ISBN\t2.书籍名称\t3.出版社\t4.库存量\t5.价格\t0.放弃修改"};

const char* const valuePrompt = "输入修改后的信息：";

// Changes one field in place through the pointer pickTitle returns, then prints the row as it now
// stands. A null pointer or a choice outside 1 to 5 leaves the record untouched.
template <typename Record>
void editTitle(const Shelf<Record>& shelf, const EditingWords& words) {
    Record* record = pickTitle(shelf, words.listTable, words.numberPrompt);
    if (!record) return;
    std::cout << words.fieldMenu << std::endl;
    std::cout << "要修改的信息是：";
    switch (readInt().value_or(0)) {  // anything but 1 to 5 changes nothing, silently
    case 1:
        std::cout << valuePrompt;
        record->isbn = readWord();
        break;
    case 2:
        std::cout << valuePrompt;
        record->title = readWord();
        break;
    case 3:
        std::cout << valuePrompt;
        // Overload resolution on the record type selects the author or the publisher.
        extraField(*record) = readWord();
        break;
    // The assignment happens only after askInt has a valid number, so the old stock stands while
    // invalid entries are asked for again.
    case 4: record->stock = askInt(valuePrompt); break;
    case 5: record->price = askDouble(valuePrompt); break;
    default: return;
    }
    writeTitleRow(std::cout, *record);
    std::cout << "修改成功！" << std::endl;
}

}  // namespace

void editBook() { editTitle(bookShelf(), bookWords); }

void editPeriodical() { editTitle(periodicalShelf(), periodicalWords); }
