// The stock operations (main menu items 1 to 7 and 10), run end to end with
// the default account: transcripts and files exact to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "bookstore_e2e.h"

namespace {

using namespace bookstore_screens;
using testing_support::Scratch;

// Plays typed sessions against the bookstore program and compares the full transcript and the
// files it leaves, byte for byte. The constants and small functions build the expected screens
// piece by piece, and the table joins them in the order the input brings them up. Stock, sales and
// the output adjustment last through a session, so each piece must show the state left by the
// steps before it. A last test fills the book list to its limit and empties it with one search.
const std::string admin = "超级管理员";
const std::string M = menu(admin);
const std::string hyphens24 = std::string(24, '-') + "\n";
// Answers a title number outside the list. A word typed there gets this line too, not the one for
// a non-number, and the program goes back to the choice of kind.
const std::string wrong = onErr("序号错误，请检查。\n");
// A key must equal a whole field, case included: 程序设计 does not find 程序设计基础, and abc does not find
// AbC. 00 is an ordinary key that finds nothing, while 0 leaves the search.
const std::string nothingFound = onErr("未找到目标书籍。\n");
// The rest of a refused line is dropped. In NonNumbersAtAddingAskAgain the line "x 1" is refused
// once and its 1 is not taken as the stock, which then comes from the 5 on the next line.
const std::string invalid = onErr(invalidValue);
// Depends on whether a sale was made, not on the total: selling 0 copies counts as a sale, and the
// sales screen then shows a total of 0 instead of this line.
const std::string noSales = onErr("无任何销售记录！\n");
// Both lines are expected, books first, because the periodicals are still tried after the book
// file has failed.
const std::string bothUnwritable = onErr(cannotWrite("书籍.txt") + cannotWrite("期刊.txt"));

const std::string searchPrompt = "请输入作者名、出版社名、期刊名、书名或ISBN号（输入0返回主菜单）：";

// The adjustment carries over from screen to screen. Tables come out with Fill::after at first,
// but once the sales figures have been shown, later tables and menu heads use Fill::before, so
// rows that list after item 7 must pass it. An export brings a following head back to Fill::after.
std::string tables(const std::vector<Title>& books, const std::vector<Title>& periodicals, Fill fill = Fill::after) {
    return bookTable(books, fill) + periodicalTable(periodicals, fill);
}

// count is the number before the addition, so the first one on the seed stock passes 2. The
// questions share a line because typed input is not echoed. They ask for stock, price and
// publisher in that order, while a Title holds publisher, price and stock; input lines and Title
// values are therefore ordered differently.
std::string addedPeriodical(int count) {
    return "正在添加新的期刊信息，当前已有期刊数目:" + std::to_string(count) +
           "\n输入ISBN号：请输入期刊名：请输入库存：请输入价格：请输入出版社名：添加成功！\n";
}

// Shown when more is asked for than is held, as with 191 out of 190. Such a sale changes neither
// the stock nor the total.
std::string shortage(const std::string& stock) { return "库存不足，请检查，目前库存仅有" + stock + "。\n"; }

// answered: what follows the question (the export's confirmation or failure).
std::string salesScreen(const std::string& total, const std::string& answered = "") {
    // The closing hyphens follow the answer, so the row whose input ends at this question spells
    // out the screen itself, without them.
    return hyphens42 + std::string(17, ' ') + "销售统计\n总销售额：" + total + "\n是否将销售额导出至文件？（Y/N）" +
           answered + hyphens42;
}
const std::string exportedSales = "导出成功！\n";

// An answer takes a single character. Y or y deletes, while n, N and even 2 keep the title; what
// is left of a longer word is read by the next question.
std::string offered(const char* kind, const Title& title) {
    return std::string("发现目标") + kind + "如下，是否删除该" + kind + "信息？（Y 是 / N 否）\n" + hyphens24 +
           titleRow(title) + hyphens24 + "请选择：";
}
std::string offeredBook(const Title& title) { return offered("书籍", title); }
std::string offeredPeriodical(const Title& title) { return offered("期刊", title); }

const std::string loggedIn = admin + "，欢迎您登陆管理系统！所有权限已开启。\n";

// A link that cannot be opened for writing, or one that opens but takes no byte.
using Link = std::pair<std::string, std::string>;
// Nothing creates the folder missing, so opening through this link fails for root as well, where
// permission bits would not stop it.
Link missingFolder(const std::string& name) { return {name, "missing/" + name}; }
Link fullDevice(const std::string& name) { return {name, "/dev/full"}; }

// One session and its outcome. A link is named in links only: the test adds those names to the
// expected files itself, and a name that also stood in filesAfter would be counted twice.
struct StockCase {
    const char* name;
    std::string input;  // typed after the default login
    std::string screen;  // after the login's lines, error lines marked with onErr
    std::map<std::string, std::string> filesAfter;
    std::map<std::string, std::string> filesBefore = {};
    std::vector<Link> links = {};  // name and target; CI runs as root, so no read-only files
};

// Makes a failing row show its name instead of the bytes of the struct.
void PrintTo(const StockCase& c, std::ostream* os) { *os << c.name; }

class BookstoreStock : public ::testing::TestWithParam<StockCase> {};

TEST_P(BookstoreStock, MatchesTranscript) {
    const StockCase& c = GetParam();
    // Only rows with links are skipped under Wine; the others run there too.
    if (testing_support::programsUnderWine && !c.links.empty()) GTEST_SKIP();
    Scratch scratch;
    // Existing files are written before the links are made. Capturing c by reference is enough,
    // because the function is used only during the call below.
    const auto setUp = [&c](const Scratch& folder) {
        for (const auto& [name, bytes] : c.filesBefore) folder.write(name, bytes);
        for (const auto& [name, target] : c.links) std::filesystem::create_symlink(target, folder.dir() / name);
    };
    const auto result = expectBookstore(setUp, scratch, c.input, banner() + onErr(missingAccounts) + loggedIn + c.screen);
    // This holds for the rows whose input stops early as well: end of input at a question is a
    // normal way out, and the transcript simply ends at that prompt.
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> expectedFiles;
    // A link must still be there after the run, but its content is not read, since its target is
    // missing or a device.
    for (const auto& link : c.links) expectedFiles.push_back(link.first);
    for (const auto& [name, bytes] : c.filesAfter) {
        expectedFiles.push_back(name);
        EXPECT_EQ(scratch.read(name), bytes) << name;
    }
    // Link names were put in before the file names, so the joined list has to be sorted to match
    // the order of scratch.files().
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(scratch.files(), expectedFiles);
}

// The negative stock is deliberate input: adding accepts -3 and the listing shows it.
const Title longBook{"978-1", "一二三四五六七八九十十一十二十三", "作者", "25.5", "-3"};  // 30-byte title
// Book 1 once all 190 copies are sold. At 25 each that is 4750, and ten periodicals at 32 add 320,
// which gives the total of 5070 in SellingToZeroThenShortage.
const std::vector<Title> soldOut = seedBooksWith(0, &Title::stock, "0");

// Editing book 2 field by field, then book 1's stock after a non-number.
const Title edited1{"I2", "单片机技术及应用", "李四", "32", "182"};
// Each of these values differs from the one before in a single field, since the edits build on
// each other: the row printed after one edit is the table row shown before the next.
const Title edited2{"I2", "新名", "李四", "32", "182"};
const Title edited3{"I2", "新名", "新作者", "32", "182"};
const Title edited4{"I2", "新名", "新作者", "32", "0"};
const Title edited5{"I2", "新名", "新作者", "28.5", "0"};
// The stock question refuses q and asks again, and -5 is then accepted.
const Title editedFirst{"9787302257646", "程序设计基础", "张三", "25", "-5"};
const Title editedPeriodical{"9787302257622", "无线电年刊", "新社", "35", "190"};
const std::string bookNumber = "要操作的书籍编号是：";
const std::string bookFields = "1.ISBN\t2.书籍名称\t3.作者\t4.库存量\t5.价格\t0.放弃修改\n要修改的信息是：";
// Differs from the book menu in item 3, which is the publisher here and the author there.
const std::string periodicalFields = "1.ISBN\t2.书籍名称\t3.出版社\t4.库存量\t5.价格\t0.放弃修改\n要修改的信息是：";
const std::string newValue = "输入修改后的信息：";
const std::string editedOk = "修改成功！\n";

// The table is printed before the change and the single row after it, so the two arguments hold
// different states of the same book.
std::string editedBookScreen(const std::vector<Title>& before, const Title& after) {
    return bookTable(before) + bookNumber + bookFields + newValue + titleRow(after) + editedOk + editPrompt;
}

// Deleting: three added books, one added periodical.
const Title wang3{"B3", "甲", "王五", "1", "1"};
// Has the same author as the book just before it. Both are offered and deleted in one search, so
// removing the first must not make the pass skip its neighbour.
const Title wang4{"B4", "乙", "王五", "2", "2"};
const Title sharedIsbnBook{"X1", "丙", "赵六", "3", "3"};
// Shares its ISBN with a book, so one search offers both. The answer yes deletes the book with its
// y; the e keeps this periodical, and the s becomes the next search key, which finds nothing.
const Title sharedIsbnPeriodical{"X1", "丁", "社", "4", "4"};
const std::vector<Title> periodicalsAfterAdding = {seedPeriodicals[0], seedPeriodicals[1], sharedIsbnPeriodical};
// Added after all five books are gone, so its addition reports a count of 0 and the listing
// numbers it as the first book.
const Title afterDeleting{"N", "新", "作", "1", "1"};

// Rows run independently, each from the seed stock. In ExponentTotalAndTheAnswersLeftover, 190 +
// 999810 makes 1000000 in stock; ten copies bring 250, and the es left of yes is refused at the
// main menu. The other 999990 copies bring 24999750, shown as 2.49998e+07, and the total of
// 25000000 prints as 2.5e+07.
const StockCase cases[] = {
    {"ListingShowsTheSeedStock", "1\n0\n", M + tables(seedBooks, seedPeriodicals) + M, {}},
    {"KindMenusFollowTheSharedAdjustment",
     "2\n0\n1\n3\n0\n6\n1\n1\n0\n0\n7\nn\n5\n0\n2\n0\n1\n2\n0\n0\n",
     M + addHead(Fill::before) + addPrompt + M + tables(seedBooks, seedPeriodicals) + M + editHead(Fill::after) +
         editPrompt + M + sellHead(Fill::after) + sellPrompt + bookTable(seedBooks) +
         "要操作的书籍序号是：销售的库存量是：" + sold("190", "0") + sellPrompt + M + salesScreen("0") + M +
         restockHead(Fill::before) + restockPrompt + M + addHead(Fill::before) + addPrompt + M +
         tables(seedBooks, seedPeriodicals, Fill::before) + M + addHead(Fill::before) + addPrompt + M,
     {}},
    {"AddingAppendsToEachKind",
     "2\n1\n978-1\n一二三四五六七八九十十一十二十三\n-3\n25.5\n作者\n2\nP1\n刊物\n0\n0\n社\n0\n1\n0\n",
     M + addHead(Fill::before) + addPrompt + addedBook(2) + addPrompt + addedPeriodical(2) + addPrompt + M +
         tables({seedBooks[0], seedBooks[1], longBook},
                {seedPeriodicals[0], seedPeriodicals[1], {"P1", "刊物", "社", "0", "0"}}) +
         M,
     {}},
    {"NonNumbersAtAddingAskAgain", "2\n1\nI\nTwo Words\nx 1\n5\nabc\n2.5\nA\n0\n1\n0\n",
     M + addHead(Fill::before) + addPrompt + hyphens42 +
         "正在添加新的书籍信息，当前已有书籍数目:2\n输入ISBN号：请输入书名：请输入库存：" + invalid + "请输入库存：" +
         invalid + "请输入库存：请输入价格：" + invalid + "请输入价格：请输入作者名：添加成功！\n" + addPrompt + M +
         tables({seedBooks[0], seedBooks[1], {"I", "Two", "A", "2.5", "5"}}, seedPeriodicals) + M,
     {}},
    {"ExportReplacesBothFilesAndAddsTheLeftFlag", "10\n2\n0\n0\n",
     M + exported + M + addHead(Fill::after) + addPrompt + M,
     {{"书籍.txt", bookFile(seedBooks)}, {"期刊.txt", periodicalFile(seedPeriodicals)}},
     {{"书籍.txt", std::string(5000, 'x')}, {"期刊.txt", std::string(5000, 'y')}}},
    {"SecondExportHoldsTheReducedStock", "10\n6\n1\n1\n190\n0\n10\n0\n",
     M + exported + M + sellHead(Fill::after) + sellPrompt + bookTable(seedBooks) +
         "要操作的书籍序号是：销售的库存量是：" + sold("0", "4750") + sellPrompt + M + exported + M,
     {{"书籍.txt", bookFile(soldOut)}, {"期刊.txt", periodicalFile(seedPeriodicals)}}},
    {"UnwritableBookFileIsReportedAndTheStreamStaysUsable", "10\n8\nroot\n0\n",
     M + onErr(cannotWrite("书籍.txt")) + M + "输入目标ID：更改成功！当前ID为root\n" + menu("root"),
     {{"期刊.txt", periodicalFile(seedPeriodicals)}, {"ID.txt", "\n\n\n\n\n"}}, {}, {missingFolder("书籍.txt")}},
    {"UnwritablePeriodicalFileIsReported", "10\n0\n", M + onErr(cannotWrite("期刊.txt")) + M,
     {{"书籍.txt", bookFile(seedBooks)}}, {}, {missingFolder("期刊.txt")}},
    {"FailedWritesAreReportedLikeFailedOpens", "10\n0\n", M + onErr(cannotWrite("期刊.txt", diskFull)) + M,
     {{"书籍.txt", bookFile(seedBooks)}}, {}, {fullDevice("期刊.txt")}},
    {"NeitherFileWritableStillAddsTheLeftFlag", "10\n10\n2\n0\n0\n",
     M + bothUnwritable + M + bothUnwritable + M + addHead(Fill::after) + addPrompt + M, {}, {},
     {missingFolder("书籍.txt"), missingFolder("期刊.txt")}},
    {"UnwritableSalesFileIsReported", "6\n1\n1\n1\n0\n7\ny\n0\n",
     M + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) + "要操作的书籍序号是：销售的库存量是：" +
         sold("189", "25") + sellPrompt + M + salesScreen("25", onErr(cannotWrite("销售额.txt"))) + M,
     {}, {}, {missingFolder("销售额.txt")}},
    {"SellingToZeroThenShortage", "6\n1\n1\n190\n1\n1\n1\n2\n1\n10\n0\n7\ny\n1\n0\n",
     M + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) + "要操作的书籍序号是：销售的库存量是：" +
         sold("0", "4750") + sellPrompt + bookTable(soldOut) + "要操作的书籍序号是：销售的库存量是：" +
         onErr(shortage("0")) + sellPrompt +
         periodicalTable(seedPeriodicals) + "要操作的期刊序号是：要销售的库存量是：" + sold("190", "320") +
         sellPrompt + M + salesScreen("5070", exportedSales) + M +
         tables(soldOut, {{"9787302257611", "电脑爱好者", "北京大学出版社", "32", "190"}, seedPeriodicals[1]},
                Fill::before) +
         M,
     {{"销售额.txt", "总销售额：5070\n"}}},
    {"NoSaleAndARefusedSaleRecordNothing", "7\n6\n1\n1\n191\n0\n7\n0\n",
     M + noSales + M + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) +
         "要操作的书籍序号是：销售的库存量是：" + onErr(shortage("190")) + sellPrompt + M + noSales + M,
     {}},
    {"ExponentTotalAndTheAnswersLeftover",
     "5\n1\n1\n999810\n0\n6\n1\n1\n10\n0\n7\nyes\n6\n1\n1\n999990\n0\n7\nY\n0\n",
     M + restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + bookNumber +
         "要增加的库存量是：库存增加成功！目前库存为：1000000\n" + restockPrompt + M + sellHead(Fill::after) +
         sellPrompt + bookTable(seedBooksWith(0, &Title::stock, "1000000")) + "要操作的书籍序号是：销售的库存量是：" +
         sold("999990", "250") + sellPrompt + M + salesScreen("250", exportedSales) + M + invalid + M +
         sellHead(Fill::before) +
         sellPrompt + bookTable(seedBooksWith(0, &Title::stock, "999990"), Fill::before) +
         "要操作的书籍序号是：销售的库存量是：" + sold("0", "2.49998e+07") + sellPrompt + M +
         salesScreen("2.5e+07", exportedSales) + M,
     {{"销售额.txt", "总销售额：2.5e+07\n"}}},
    {"RestockingAcceptsAnyQuantity", "5\n1\n1\n10\n2\n2\n10\n1\n2\n-200\n3\n-1\nx\n1\n0\n2\n3\n1\nx\n1\n1\nq\n0\n0\n1\n0\n",
     [] {
         // A function called on the spot lets this row name its intermediate tables; the array
         // receives the finished string.
         const std::string n = bookNumber, q = "要增加的库存量是：", ok = "库存增加成功！目前库存为：";
         const auto books200 = seedBooksWith(0, &Title::stock, "200");
         auto booksMinus = books200;
         // Book 2 starts with 182, and a restock of -200 takes it to -18 without complaint.
         booksMinus[1].stock = "-18";
         const std::vector<Title> periodicals = {seedPeriodicals[0],
                                                 {"9787302257622", "无线电年刊", "松涛山房出版社", "35", "200"}};
         // Refusals depend on the question. 3, -1 and x as a kind bring the choice of kind back;
         // 0, 3 and x as a title number are wrong numbers; q as a quantity repeats the quantity
         // question, and the 0 that follows succeeds and leaves 200.
         return M + restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + n + q + ok + "200\n" +
                restockPrompt + periodicalTable(seedPeriodicals) + "要操作的期刊编号是：" + q + ok + "200\n" +
                restockPrompt + bookTable(books200) + n + q + ok + "-18\n" + restockPrompt + invalid + restockPrompt +
                invalid + restockPrompt + invalid + restockPrompt + bookTable(booksMinus) + n + wrong + restockPrompt +
                periodicalTable(periodicals) + "要操作的期刊编号是：" + wrong + restockPrompt + bookTable(booksMinus) +
                n + wrong + restockPrompt + bookTable(booksMinus) + n + q + invalid + q + ok + "200\n" +
                restockPrompt + M + tables(booksMinus, periodicals) + M;
     }(),
     {}},
    {"SearchMatchesWholeFieldsOnly",
     "2\n1\nAbC\nT\n1\n1\nW\n0\n4\n张三\nn\n单片机技术及应用\nn\n9787302257611\nN\n北京大学出版社\n2\n程序设计\nabc\n00\n0\n0\n",
     M + addHead(Fill::before) + addPrompt + addedBook(2) + addPrompt + M + searchPrompt +
         offeredBook(seedBooks[0]) + searchPrompt + offeredBook(seedBooks[1]) + searchPrompt +
         offeredPeriodical(seedPeriodicals[0]) + searchPrompt +
         offeredPeriodical(seedPeriodicals[0]) + searchPrompt + nothingFound + searchPrompt + nothingFound +
         searchPrompt + nothingFound + searchPrompt + M,
     {}},
    {"DeletingNeighboursSharedKeysAndTheLastBook",
     "2\n1\nB3\n甲\n1\n1\n王五\n1\nB4\n乙\n2\n2\n王五\n1\nX1\n丙\n3\n3\n赵六\n2\nX1\n丁\n4\n4\n社\n0\n"
     "4\n王五\ny\ny\nX1\nyes\n张三\ny\n李四\nY\n电脑爱好者\nn\n0\n1\n10\n2\n1\nN\n新\n1\n1\n作\n0\n1\n0\n",
     M + addHead(Fill::before) + addPrompt + addedBook(2) + addPrompt + addedBook(3) + addPrompt + addedBook(4) +
         addPrompt + addedPeriodical(2) + addPrompt + M + searchPrompt + offeredBook(wang3) + offeredBook(wang4) +
         "删除成功！\n" + searchPrompt + offeredBook(sharedIsbnBook) + offeredPeriodical(sharedIsbnPeriodical) +
         "删除成功！\n" + searchPrompt + nothingFound + searchPrompt + offeredBook(seedBooks[0]) + "删除成功！\n" + searchPrompt +
         offeredBook(seedBooks[1]) + "删除成功！\n" + searchPrompt + offeredPeriodical(seedPeriodicals[0]) +
         searchPrompt + M + tables({}, periodicalsAfterAdding) + M + exported + M + addHead(Fill::after) + addPrompt +
         addedBook(0) + addPrompt + M + tables({afterDeleting}, periodicalsAfterAdding) + M,
     {{"书籍.txt", bookFile({})}, {"期刊.txt", periodicalFile(periodicalsAfterAdding)}}},
    {"EditingEachFieldAndTheWrongNumbers",
     "3\n1\n3\n1\n2\n1\nI2\n1\n2\n2\n新名\n1\n2\n3\n新作者\n1\n2\n4\n0\n1\n2\n5\n28.5\n"
     "1\n1\n0\n1\n1\n7\n1\n1\nx\n1\n0\n1\nx\n1\n1\n4\nq\n-5\n2\n3\n2\n2\n3\n新社\n0\n1\n0\n",
     [] {
         // The state after the five edits of book 2. It stays the same through the abandoned edits
         // and wrong numbers that follow, until the stock of book 1 changes.
         const std::vector<Title> last = {seedBooks[0], edited5};
         // After the five edits, the field choices 0, 7 and x each give up the edit without a
         // message, while the title numbers 0 and x are reported as wrong.
         return M + editHead(Fill::before) + editPrompt + bookTable(seedBooks) + bookNumber + wrong + editPrompt +
                editedBookScreen(seedBooks, edited1) + editedBookScreen({seedBooks[0], edited1}, edited2) +
                editedBookScreen({seedBooks[0], edited2}, edited3) + editedBookScreen({seedBooks[0], edited3}, edited4) +
                editedBookScreen({seedBooks[0], edited4}, edited5) + bookTable(last) + bookNumber + bookFields +
                editPrompt + bookTable(last) + bookNumber + bookFields + editPrompt + bookTable(last) + bookNumber +
                bookFields + editPrompt + bookTable(last) + bookNumber + wrong + editPrompt + bookTable(last) +
                bookNumber + wrong + editPrompt + bookTable(last) + bookNumber + bookFields + newValue + invalid +
                newValue + titleRow(editedFirst) + editedOk + editPrompt + periodicalTable(seedPeriodicals) +
                "要操作的期刊编号是：" + wrong + editPrompt +
                periodicalTable(seedPeriodicals) + "要操作的期刊编号是：" + periodicalFields + newValue +
                titleRow(editedPeriodical) + editedOk + editPrompt + M +
                tables({editedFirst, edited5}, {seedPeriodicals[0], editedPeriodical}) + M;
     }(),
     {}},
    {"EndOfInputAtADeletionAnswer", "4\n张三\n", M + searchPrompt + offeredBook(seedBooks[0]), {}},
    {"EndOfInputAtARestockQuantity", "5\n1\n1\n",
     M + restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + bookNumber + "要增加的库存量是：", {}},
    {"EndOfInputWhileAdding", "2\n1\nI\n", M + addHead(Fill::before) + addPrompt + hyphens42 +
                                              "正在添加新的书籍信息，当前已有书籍数目:2\n输入ISBN号：请输入书名：",
     {}},
    {"EndOfInputAtTheExportQuestion", "6\n2\n2\n1\n0\n7\n",
     M + sellHead(Fill::before) + sellPrompt + periodicalTable(seedPeriodicals) +
         "要操作的期刊序号是：要销售的库存量是：" + sold("189", "35") + sellPrompt + M + hyphens42 +
         std::string(17, ' ') + "销售统计\n总销售额：35\n是否将销售额导出至文件？（Y/N）",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Stock, BookstoreStock, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// 10000 books through the console: the last addition that fits, the refusal
// of the next one, the table numbered to 10000, and one search that deletes
// 9998 of them in a single pass.
TEST(BookstoreCapacity, TenThousandTitlesThenOneSearchDeletesThemAll) {
    const Title added{"I", "T", "A", "1", "1"};
    // The two seed books count towards the limit of 10000, so 9998 more fill it.
    const int toAdd = 10000 - 2;
    std::string input = "2\n", out = M + addHead(Fill::before) + addPrompt;
    std::vector<Title> full = seedBooks;
    for (int i = 0; i < toAdd; ++i) {
        input += "1\nI\nT\n1\n1\nA\n";
        // The count is the one before each addition: it runs from 2 to 9999, and the last addition
        // makes 10000.
        out += addedBook(2 + i) + addPrompt;
        full.push_back(added);
    }
    const std::vector<Title> periodicals = {seedPeriodicals[0], seedPeriodicals[1], {"P", "Q", "R", "1", "1"}};
    // The first 1 asks for a book beyond the limit. It is refused before any field is asked, so
    // the 2 after it is read as a choice of kind and adds a periodical. Then come the listing and
    // a search for author A.
    input += "1\n2\nP\nQ\n1\n1\nR\n0\n1\n4\nA\n";
    out += onErr("书籍已达上限10000种，无法继续添加。\n") + addPrompt + addedPeriodical(2) + addPrompt + M +
           tables(full, periodicals) + M + searchPrompt;
    for (int i = 0; i < toAdd; ++i) {
        // Each match is offered separately and needs its own answer.
        input += "y\n";
        out += offeredBook(added);
    }
    input += "0\n1\n0\n";
    // The success line comes once at the end of the search, not after each of the 9998 deletions,
    // and the two seed books are left.
    out += "删除成功！\n" + searchPrompt + M + tables(seedBooks, periodicals) + M;

    Scratch scratch;
    const auto result = expectBookstore([](const Scratch&) {}, scratch, input, banner() + onErr(missingAccounts) + loggedIn + out);
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
