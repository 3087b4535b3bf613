// Finding titles by an exact word and deleting them one by one.
#include <iostream>

#include "input.h"
#include "operations.h"
#include "shelf.h"

namespace {

const char* const shortRule = "------------------------";

struct PassResult {
    bool matched = false;
    bool deleted = false;
};

// Offers every title of the shelf that matches the key, in array order, and
// deletes those the user answers Y or y for. The deleted titles' gaps are
// closed in the same pass (compactInOrder), so many deletions cost no more
// than one walk; the questions and rows shown are those of deleting one title
// at a time, since a deletion only renumbers titles that were already passed.
template <typename Record>
void offerMatches(const Shelf<Record>& shelf, const std::string& key, const char* question, PassResult& result) {
    shelf.count = compactInOrder(shelf.begin(), shelf.count, [&](const Record& record) {
        if (!matchesKey(record, key)) return false;
        result.matched = true;
        std::cout << question << std::endl;
        std::cout << shortRule << std::endl;
        writeTitleRow(std::cout, record);
        std::cout << shortRule << std::endl;
        std::cout << "请选择：";
        const char answer = readAnswer();
        const bool drop = answer == 'Y' || answer == 'y';
        result.deleted = result.deleted || drop;
        return drop;
    });
}

}  // namespace

void findAndDelete() {
    for (;;) {
        std::cout << "请输入作者名、出版社名、期刊名、书名或ISBN号（输入0返回主菜单）：";
        const std::string key = readWord();
        if (key == "0") return;
        PassResult result;
        offerMatches(bookShelf(), key, "发现目标书籍如下，是否删除该书籍信息？（Y 是 / N 否）", result);
        offerMatches(periodicalShelf(), key, "发现目标期刊如下，是否删除该期刊信息？（Y 是 / N 否）", result);
        if (result.deleted)
            std::cout << "删除成功！" << std::endl;
        else if (!result.matched)
            std::cerr << "未找到目标书籍。" << std::endl;
    }
}
