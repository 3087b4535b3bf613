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
using testing_support::Step;

// Text is compared byte for byte, so each of these constants carries its own trailing newline. A
// constant that is a prompt has none, because the typed answer is not echoed and the program's
// next output follows on the same line.
const std::string hyphens24 = std::string(24, '-') + "\n";
// Expected for a title number outside the table (0, or 3 of 2) and for a non-number such as "x".
// The program then returns to the choice between book and periodical, whereas a bad quantity or
// stock value prints "invalid" and repeats the same question.
const std::string wrong = onErr("序号错误，请检查。\n");
const std::string nothingFound = onErr("未找到目标书籍。\n");
const std::string noSales = onErr("无任何销售记录！\n");
// The book file is tried first and its failure does not stop the attempt on the periodical file,
// so both error lines appear in this order.
const std::string bothUnwritable = onErr(cannotWrite("书籍.txt") + cannotWrite("期刊.txt"));

const std::string searchPrompt = "请输入作者名、出版社名、期刊名、书名或ISBN号（输入0返回主菜单）：";

// Books come before periodicals, and one fill value serves both tables. The value depends on the
// screens visited earlier in the same run: after an export the next menu head is expected with
// Fill::after, and after the sales screen later heads and tables are expected with Fill::before.
// Reordering the steps of a case can therefore change the fill it needs.
std::string tables(const std::vector<Title>& books, const std::vector<Title>& periodicals, Fill fill = Fill::after) {
    return bookTable(books, fill) + periodicalTable(periodicals, fill);
}

// The count is the number of periodicals before this one is added, so the first addition to the
// two seed periodicals expects 2. Stock is asked before price, the reverse of their order in
// Title.
std::string addedPeriodical(int count) {
    return "正在添加新的期刊信息，当前已有期刊数目:" + std::to_string(count) +
           "\n输入ISBN号：请输入期刊名：请输入库存：请输入价格：请输入出版社名：添加成功！\n";
}

// Gives the plain text only. Callers wrap it in onErr, because the refusal is expected on the
// error stream.
std::string shortage(const std::string& stock) { return "库存不足，请检查，目前库存仅有" + stock + "。\n"; }

// Ends at the question, without a newline or the closing rule, so that a scenario can put the
// question in one step and the answer's output in the next.
std::string salesQuestion(const std::string& total) {
    return hyphens42 + std::string(17, ' ') + "销售统计\n总销售额：" + total + "\n是否将销售额导出至文件？（Y/N）";
}
// answered: what follows the question (the export's confirmation or failure).
std::string salesScreen(const std::string& total, const std::string& answered = "") {
    return salesQuestion(total) + answered + hyphens42;
}
const std::string exportedSales = "导出成功！\n";

// Ends at the prompt, since the program waits there for one answer character. The success message
// is not part of it: it appears once after the whole search pass, however many titles were
// deleted.
std::string offered(const char* kind, const Title& title) {
    return std::string("发现目标") + kind + "如下，是否删除该" + kind + "信息？（Y 是 / N 否）\n" + hyphens24 +
           titleRow(title) + hyphens24 + "请选择：";
}
std::string offeredBook(const Title& title) { return offered("书籍", title); }
std::string offeredPeriodical(const Title& title) { return offered("期刊", title); }

const std::string adminWelcome = admin + "，欢迎您登陆管理系统！所有权限已开启。\n";

// A link that cannot be opened for writing, or one that opens but takes no byte.
using Link = std::pair<std::string, std::string>;
// The relative target is resolved from the link's own folder, where "missing" does not exist.
// Opening the link for writing therefore fails instead of creating a file, and unlike a permission
// bit this holds for root too.
Link missingFolder(const std::string& name) { return {name, "missing/" + name}; }
// The device opens normally and then refuses the data with a "no space" error, so the failure
// shows up on writing or flushing and not on opening.
Link fullDevice(const std::string& name) { return {name, "/dev/full"}; }

struct StockCase {
    const char* name;
    std::string input;   // typed after the default login
    std::string screen;  // after the login's lines, error lines marked with onErr
    // The complete set of files expected at the end, apart from the links. An empty map means that
    // the program must leave no file behind, not that files go unchecked.
    std::map<std::string, std::string> filesAfter;
    // These names are not added to the expected files by themselves, so a file that is still there
    // after the run must also be listed in filesAfter.
    std::map<std::string, std::string> filesBefore = {};
    std::vector<Link> links = {};  // name and target; CI runs as root, so no read-only files
};

// GoogleTest finds this overload through the type's namespace and prints the case name in failure
// messages. Without it, the parameter would be dumped as raw bytes.
void PrintTo(const StockCase& c, std::ostream* os) { *os << c.name; }

class BookstoreStock : public ::testing::TestWithParam<StockCase> {};

TEST_P(BookstoreStock, MatchesTranscript) {
    const StockCase& c = GetParam();
    // Cases with links depend on symbolic links and on how the system treats their targets, so
    // they run only where nativePrograms is set.
    if (!testing_support::nativePrograms && !c.links.empty()) GTEST_SKIP();
    Scratch scratch;
    const auto setUp = [&c](const Scratch& folder) {
        for (const auto& [name, bytes] : c.filesBefore) folder.write(name, bytes);
        for (const auto& [name, target] : c.links) std::filesystem::create_symlink(target, folder.dir() / name);
    };
    // The login lines are added here, but the first main menu is not: every case's screen has to
    // begin with M itself. Scenarios differ, as their first menu belongs to the login step.
    const auto result =
        expectBookstore(setUp, scratch, c.input, banner() + onErr(missingAccounts) + adminWelcome + c.screen);
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> expectedFiles;
    // Links are listed by name only and their content is not read back. A name must not appear in
    // both links and filesAfter, or it would be expected twice and the comparison would fail.
    for (const auto& link : c.links) expectedFiles.push_back(link.first);
    for (const auto& [name, bytes] : c.filesAfter) {
        expectedFiles.push_back(name);
        EXPECT_EQ(scratch.read(name), bytes) << name;
    }
    // Links were put in ahead of the map's keys, so the combined list has to be sorted before it
    // can be compared with the ordered listing of the folder.
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(scratch.files(), expectedFiles);
}

// Title holds price before stock, while the program asks for stock before price. The case types
// "-3" and then "25.5", which here become stock "-3" and price "25.5". A negative stock is
// accepted.
const Title longBook{"978-1", "一二三四五六七八九十十一十二十三", "作者", "25.5", "-3"};  // 30-byte title
const std::vector<Title> soldOut = seedBooksWith(0, &Title::stock, "0");

// Editing book 2 field by field, then book 1's stock after a non-number.
const Title edited1{"I2", "单片机技术及应用", "李四", "32", "182"};
// Each of these differs from the one before in a single field, in the order of the edit menu. Menu
// field 4 is the stock and 5 the price, the reverse of Title, so typing 4 and "0" changes the last
// member and typing 5 and "28.5" the one before it.
const Title edited2{"I2", "新名", "李四", "32", "182"};
const Title edited3{"I2", "新名", "新作者", "32", "182"};
const Title edited4{"I2", "新名", "新作者", "32", "0"};
const Title edited5{"I2", "新名", "新作者", "28.5", "0"};
const Title editedFirst{"9787302257646", "程序设计基础", "张三", "25", "-5"};
const Title editedPeriodical{"9787302257622", "无线电年刊", "新社", "35", "190"};
// Editing and restocking ask with this wording, while selling uses 序号 in place of 编号. The two must
// not be swapped, since the transcripts are exact.
const std::string bookNumber = "要操作的书籍编号是：";
const std::string bookFields = "1.ISBN\t2.书籍名称\t3.作者\t4.库存量\t5.价格\t0.放弃修改\n要修改的信息是：";
// Only field 3 differs from the book menu, naming the publisher instead of the author. Field 2
// keeps the wording for a book title even for periodicals.
const std::string periodicalFields = "1.ISBN\t2.书籍名称\t3.出版社\t4.库存量\t5.价格\t0.放弃修改\n要修改的信息是：";
const std::string newValue = "输入修改后的信息：";
const std::string editedOk = "修改成功！\n";

// Deleting: three added books, one added periodical.
const Title wang3{"B3", "甲", "王五", "1", "1"};
// Shares its author with wang3 and sits right after it, so one search offers both. Deleting the
// first must not make the pass skip the neighbour that moves into its place.
const Title wang4{"B4", "乙", "王五", "2", "2"};
const Title sharedIsbnBook{"X1", "丙", "赵六", "3", "3"};
// Has the ISBN of sharedIsbnBook, so that one search finds a title of each kind, the book first.
const Title sharedIsbnPeriodical{"X1", "丁", "社", "4", "4"};
// The shared-ISBN periodical stays in the final list because the "e" of the typed "yes" answers
// its offer, and anything but a yes keeps the title.
const std::vector<Title> periodicalsAfterAdding = {seedPeriodicals[0], seedPeriodicals[1], sharedIsbnPeriodical};
// Added after the export, when no books are left. The scenario's book file is therefore
// bookFile({}), although the last listing shows this title.
const Title afterDeleting{"N", "新", "作", "1", "1"};

// The array is filled during static initialisation from the strings above, in order of definition,
// so a constant used here must stay defined earlier in the file. Inputs normally end with the 0
// that leaves the main menu. The EndOfInput cases stop at a question instead, and the program must
// still exit with 0 and print nothing more. In the export case the old files hold 5000 bytes each,
// so any byte left over from them would break the exact comparison.
const StockCase cases[] = {
    {"ListingShowsTheSeedStock", "1\n0\n", M + tables(seedBooks, seedPeriodicals) + M, {}},
    {"AddingAppendsToEachKind",
     "2\n1\n978-1\n一二三四五六七八九十十一十二十三\n-3\n25.5\n作者\n2\nP1\n刊物\n0\n0\n社\n0\n1\n0\n",
     M + addHead(Fill::before) + addPrompt + addedBook(2) + addPrompt + addedPeriodical(2) + addPrompt + M +
         tables({seedBooks[0], seedBooks[1], longBook},
                {seedPeriodicals[0], seedPeriodicals[1], {"P1", "刊物", "社", "0", "0"}}) +
         M,
     {}},
    {"NonNumbersAtAddingAskAgain",
     "2\n1\nI\nTwo Words\nx 1\n5\nabc\n2.5\nA\n0\n1\n0\n",
     M + addHead(Fill::before) + addPrompt + hyphens42 +
         "正在添加新的书籍信息，当前已有书籍数目:2\n输入ISBN号：请输入书名：请输入库存：" + invalid + "请输入库存：" +
         invalid + "请输入库存：请输入价格：" + invalid + "请输入价格：请输入作者名：添加成功！\n" + addPrompt + M +
         tables({seedBooks[0], seedBooks[1], {"I", "Two", "A", "2.5", "5"}}, seedPeriodicals) + M,
     {}},
    {"ExportReplacesBothFilesAndAddsTheLeftFlag",
     "10\n2\n0\n0\n",
     M + exported + M + addHead(Fill::after) + addPrompt + M,
     {{"书籍.txt", bookFile(seedBooks)}, {"期刊.txt", periodicalFile(seedPeriodicals)}},
     {{"书籍.txt", std::string(5000, 'x')}, {"期刊.txt", std::string(5000, 'y')}}},
    {"SecondExportHoldsTheReducedStock",
     "10\n6\n1\n1\n190\n0\n10\n0\n",
     M + exported + M + sellHead(Fill::after) + sellPrompt + bookTable(seedBooks) +
         "要操作的书籍序号是：销售的库存量是：" + sold("0", "4750") + sellPrompt + M + exported + M,
     {{"书籍.txt", bookFile(soldOut)}, {"期刊.txt", periodicalFile(seedPeriodicals)}}},
    {"UnwritableBookFileIsReportedAndTheStreamStaysUsable",
     "10\n8\nroot\n0\n",
     M + onErr(cannotWrite("书籍.txt")) + M + "输入目标ID：更改成功！当前ID为root\n" + menu("root"),
     {{"期刊.txt", periodicalFile(seedPeriodicals)}, {"ID.txt", "\n\n\n\n\n"}},
     {},
     {missingFolder("书籍.txt")}},
    {"UnwritablePeriodicalFileIsReported",
     "10\n0\n",
     M + onErr(cannotWrite("期刊.txt")) + M,
     {{"书籍.txt", bookFile(seedBooks)}},
     {},
     {missingFolder("期刊.txt")}},
    {"FailedWritesAreReportedLikeFailedOpens",
     "10\n0\n",
     M + onErr(cannotWrite("期刊.txt", during("写入该文件", diskFull))) + M,
     {{"书籍.txt", bookFile(seedBooks)}},
     {},
     {fullDevice("期刊.txt")}},
    {"NeitherFileWritableStillAddsTheLeftFlag",
     "10\n10\n2\n0\n0\n",
     M + bothUnwritable + M + bothUnwritable + M + addHead(Fill::after) + addPrompt + M,
     {},
     {},
     {missingFolder("书籍.txt"), missingFolder("期刊.txt")}},
    {"UnwritableSalesFileIsReported",
     "6\n1\n1\n1\n0\n7\ny\n0\n",
     M + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) + "要操作的书籍序号是：销售的库存量是：" +
         sold("189", "25") + sellPrompt + M + salesScreen("25", onErr(cannotWrite("销售额.txt"))) + M,
     {},
     {},
     {missingFolder("销售额.txt")}},
    {"NoSaleAndARefusedSaleRecordNothing",
     "7\n6\n1\n1\n191\n0\n7\n0\n",
     M + noSales + M + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) +
         "要操作的书籍序号是：销售的库存量是：" + onErr(shortage("190")) + sellPrompt + M + noSales + M,
     {}},
    {"EndOfInputAtADeletionAnswer", "4\n张三\n", M + searchPrompt + offeredBook(seedBooks[0]), {}},
    {"EndOfInputAtARestockQuantity",
     "5\n1\n1\n",
     M + restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + bookNumber + "要增加的库存量是：",
     {}},
    {"EndOfInputWhileAdding",
     "2\n1\nI\n",
     M + addHead(Fill::before) + addPrompt + hyphens42 +
         "正在添加新的书籍信息，当前已有书籍数目:2\n输入ISBN号：请输入书名：",
     {}},
    {"EndOfInputAtTheExportQuestion",
     "6\n2\n2\n1\n0\n7\n",
     M + sellHead(Fill::before) + sellPrompt + periodicalTable(seedPeriodicals) +
         "要操作的期刊序号是：要销售的库存量是：" + sold("189", "35") + sellPrompt + M + hyphens42 +
         std::string(17, ' ') + "销售统计\n总销售额：35\n是否将销售额导出至文件？（Y/N）",
     {}},
};

// The case name becomes part of the test name, so names must be unique within a suite and use only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Stock, BookstoreStock, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Long scenarios, told step by step: a difference names the step it shows in.
struct StockScenario {
    const char* name;
    // A step pairs what is typed with all that is printed until the program waits again, so its
    // text ends with the next prompt. The final step types 0 at the main menu and expects nothing.
    std::vector<Step> steps;  // after the login, at the first main menu prompt
    std::map<std::string, std::string> filesAfter;
};

void PrintTo(const StockScenario& c, std::ostream* os) { *os << c.name; }

class BookstoreScenario : public ::testing::TestWithParam<StockScenario> {};

TEST_P(BookstoreScenario, ShowsEachStep) {
    const StockScenario& c = GetParam();
    // The first step types nothing here: it checks the login's output and the first main menu, so
    // a scenario's own steps start with the answer to that menu.
    std::vector<Step> steps = {{"", banner() + onErr(missingAccounts) + adminWelcome + M}};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    Scratch scratch;
    const auto result = testing_support::expectSteps(
        BOOKSTORE_EXE, [](const Scratch&) {}, scratch, steps);
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> expectedFiles;
    for (const auto& [name, bytes] : c.filesAfter) {
        expectedFiles.push_back(name);
        EXPECT_EQ(scratch.read(name), bytes) << name;
    }
    // No sorting is needed here, since the names come only from a map, which yields its keys in
    // ascending order.
    EXPECT_EQ(scratch.files(), expectedFiles);
}

const std::string sellBook = "要操作的书籍序号是：", sellPeriodical = "要操作的期刊序号是：";
// The quantity question for periodicals is worded differently, with 要 in front, and is written out
// where it is needed. This constant fits books only.
const std::string bookQuantity = "销售的库存量是：", restockQuantity = "要增加的库存量是：";
std::string restocked(const std::string& stock) { return "库存增加成功！目前库存为：" + stock + "\n"; }

// Editing one field of book 2: number, field, value.
std::vector<Step> editBookTwo(const std::vector<Title>& before, const char* field, const std::string& value,
                              const Title& after) {
    return {{"1\n", bookTable(before) + bookNumber},
            {"2\n", bookFields},
            {std::string(field) + "\n", newValue},
            {value + "\n", titleRow(after) + editedOk + editPrompt}};
}

const std::vector<Title> lastEdited = {seedBooks[0], edited5};
const std::vector<Title> booksRestocked = seedBooksWith(0, &Title::stock, "200");
// Book 2 starts with 182 in stock, and a restock of -200 leaves 182 - 200 = -18. Restocking,
// unlike selling, has no lower limit at zero.
const std::vector<Title> booksMinus = {booksRestocked[0], {"9787302219972", "单片机技术及应用", "李四", "32", "-18"}};
const std::vector<Title> periodicalsRestocked = {seedPeriodicals[0],
                                                 {"9787302257622", "无线电年刊", "松涛山房出版社", "35", "200"}};

// Joins groups of steps in the given order, so that the list returned by editBookTwo can stand
// beside steps written out by hand.
std::vector<Step> concat(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Searching compares whole fields and case: 程序设计 does not find 程序设计基础, "abc" does not find "AbC",
// and "00" is a word to search for, not the 0 that leaves. Sales run up over kinds: 190 books at
// 25 make 4750, and 10 periodicals at 32 add 320, giving 5070. Totals show six significant digits:
// 999990 at 25 is 24999750, shown as 2.49998e+07, and with the earlier 250 it is 25000000, shown
// as 2.5e+07. Stock is a whole number and appears in full, as in 1000000.
const StockScenario scenarios[] = {
    {"SearchMatchesWholeFieldsOnly",
     {{"2\n", addHead(Fill::before) + addPrompt},
      {"1\nAbC\nT\n1\n1\nW\n", addedBook(2) + addPrompt},
      {"0\n", M},
      {"4\n", searchPrompt},
      {"张三\n", offeredBook(seedBooks[0])},
      {"n\n", searchPrompt},
      {"单片机技术及应用\n", offeredBook(seedBooks[1])},
      {"n\n", searchPrompt},
      {"9787302257611\n", offeredPeriodical(seedPeriodicals[0])},
      {"N\n", searchPrompt},
      {"北京大学出版社\n", offeredPeriodical(seedPeriodicals[0])},
      {"2\n", searchPrompt},
      {"程序设计\n", nothingFound + searchPrompt},
      {"abc\n", nothingFound + searchPrompt},
      {"00\n", nothingFound + searchPrompt},
      {"0\n", M},
      {"0\n", ""}},
     {}},
    {"DeletingNeighboursSharedKeysAndTheLastBook",
     {{"2\n", addHead(Fill::before) + addPrompt},
      {"1\nB3\n甲\n1\n1\n王五\n", addedBook(2) + addPrompt},
      {"1\nB4\n乙\n2\n2\n王五\n", addedBook(3) + addPrompt},
      {"1\nX1\n丙\n3\n3\n赵六\n", addedBook(4) + addPrompt},
      {"2\nX1\n丁\n4\n4\n社\n", addedPeriodical(2) + addPrompt},
      {"0\n", M},
      {"4\n", searchPrompt},
      {"王五\n", offeredBook(wang3)},
      {"y\n", offeredBook(wang4)},
      {"y\n", "删除成功！\n" + searchPrompt},
      {"X1\n", offeredBook(sharedIsbnBook)},
      // "yes" answers both offers; its "s" is the next search word.
      {"yes\n", offeredPeriodical(sharedIsbnPeriodical) + "删除成功！\n" + searchPrompt + nothingFound + searchPrompt},
      {"张三\n", offeredBook(seedBooks[0])},
      {"y\n", "删除成功！\n" + searchPrompt},
      {"李四\n", offeredBook(seedBooks[1])},
      {"Y\n", "删除成功！\n" + searchPrompt},
      {"电脑爱好者\n", offeredPeriodical(seedPeriodicals[0])},
      {"n\n", searchPrompt},
      {"0\n", M},
      {"1\n", tables({}, periodicalsAfterAdding) + M},
      {"10\n", exported + M},
      {"2\n", addHead(Fill::after) + addPrompt},
      {"1\nN\n新\n1\n1\n作\n", addedBook(0) + addPrompt},
      {"0\n", M},
      {"1\n", tables({afterDeleting}, periodicalsAfterAdding) + M},
      {"0\n", ""}},
     {{"书籍.txt", bookFile({})}, {"期刊.txt", periodicalFile(periodicalsAfterAdding)}}},
    {"KindMenusFollowTheSharedAdjustment",
     {{"2\n", addHead(Fill::before) + addPrompt},
      {"0\n", M},
      {"1\n", tables(seedBooks, seedPeriodicals) + M},
      {"3\n", editHead(Fill::after) + editPrompt},
      {"0\n", M},
      {"6\n", sellHead(Fill::after) + sellPrompt},
      {"1\n", bookTable(seedBooks) + sellBook},
      {"1\n", bookQuantity},
      {"0\n", sold("190", "0") + sellPrompt},
      {"0\n", M},
      {"7\n", salesQuestion("0")},
      {"n\n", hyphens42 + M},
      {"5\n", restockHead(Fill::before) + restockPrompt},
      {"0\n", M},
      {"2\n", addHead(Fill::before) + addPrompt},
      {"0\n", M},
      {"1\n", tables(seedBooks, seedPeriodicals, Fill::before) + M},
      {"2\n", addHead(Fill::before) + addPrompt},
      {"0\n", M},
      {"0\n", ""}},
     {}},
    {"SellingToZeroThenShortage",
     {{"6\n", sellHead(Fill::before) + sellPrompt},
      {"1\n", bookTable(seedBooks) + sellBook},
      {"1\n", bookQuantity},
      {"190\n", sold("0", "4750") + sellPrompt},
      {"1\n", bookTable(soldOut) + sellBook},
      {"1\n", bookQuantity},
      {"1\n", onErr(shortage("0")) + sellPrompt},
      {"2\n", periodicalTable(seedPeriodicals) + sellPeriodical},
      {"1\n", "要销售的库存量是："},
      {"10\n", sold("190", "320") + sellPrompt},
      {"0\n", M},
      {"7\n", salesQuestion("5070")},
      {"y\n", exportedSales + hyphens42 + M},
      {"1\n", tables(soldOut, {{"9787302257611", "电脑爱好者", "北京大学出版社", "32", "190"}, seedPeriodicals[1]},
                     Fill::before) +
                  M},
      {"0\n", ""}},
     {{"销售额.txt", "总销售额：5070\n"}}},
    {"ExponentTotalAndTheAnswersLeftover",
     {{"5\n", restockHead(Fill::before) + restockPrompt},
      {"1\n", bookTable(seedBooks) + bookNumber},
      {"1\n", restockQuantity},
      {"999810\n", restocked("1000000") + restockPrompt},
      {"0\n", M},
      {"6\n", sellHead(Fill::after) + sellPrompt},
      {"1\n", bookTable(seedBooksWith(0, &Title::stock, "1000000")) + sellBook},
      {"1\n", bookQuantity},
      {"10\n", sold("999990", "250") + sellPrompt},
      {"0\n", M},
      {"7\n", salesQuestion("250")},
      // Only the y answers; "es" stays for the main menu, which refuses it.
      {"yes\n", exportedSales + hyphens42 + M + invalid + M},
      {"6\n", sellHead(Fill::before) + sellPrompt},
      {"1\n", bookTable(seedBooksWith(0, &Title::stock, "999990"), Fill::before) + sellBook},
      {"1\n", bookQuantity},
      {"999990\n", sold("0", "2.49998e+07") + sellPrompt},
      {"0\n", M},
      {"7\n", salesQuestion("2.5e+07")},
      {"Y\n", exportedSales + hyphens42 + M},
      {"0\n", ""}},
     {{"销售额.txt", "总销售额：2.5e+07\n"}}},
    {"RestockingAcceptsAnyQuantity",
     {{"5\n", restockHead(Fill::before) + restockPrompt},
      {"1\n", bookTable(seedBooks) + bookNumber},
      {"1\n", restockQuantity},
      {"10\n", restocked("200") + restockPrompt},
      {"2\n", periodicalTable(seedPeriodicals) + "要操作的期刊编号是："},
      {"2\n", restockQuantity},
      {"10\n", restocked("200") + restockPrompt},
      {"1\n", bookTable(booksRestocked) + bookNumber},
      {"2\n", restockQuantity},
      {"-200\n", restocked("-18") + restockPrompt},
      {"3\n", invalid + restockPrompt},
      {"-1\n", invalid + restockPrompt},
      {"x\n", invalid + restockPrompt},
      {"1\n", bookTable(booksMinus) + bookNumber},
      {"0\n", wrong + restockPrompt},
      {"2\n", periodicalTable(periodicalsRestocked) + "要操作的期刊编号是："},
      {"3\n", wrong + restockPrompt},
      {"1\n", bookTable(booksMinus) + bookNumber},
      {"x\n", wrong + restockPrompt},
      {"1\n", bookTable(booksMinus) + bookNumber},
      {"1\n", restockQuantity},
      {"q\n", invalid + restockQuantity},
      {"0\n", restocked("200") + restockPrompt},
      {"0\n", M},
      {"1\n", tables(booksMinus, periodicalsRestocked) + M},
      {"0\n", ""}},
     {}},
    {"EditingEachFieldAndTheWrongNumbers",
     concat({{{"3\n", editHead(Fill::before) + editPrompt},
              {"1\n", bookTable(seedBooks) + bookNumber},
              {"3\n", wrong + editPrompt}},
             editBookTwo(seedBooks, "1", "I2", edited1),
             editBookTwo({seedBooks[0], edited1}, "2", "新名", edited2),
             editBookTwo({seedBooks[0], edited2}, "3", "新作者", edited3),
             editBookTwo({seedBooks[0], edited3}, "4", "0", edited4),
             editBookTwo({seedBooks[0], edited4}, "5", "28.5", edited5),
             // Anything but 1 to 5 as the field changes nothing, silently.
             {{"1\n", bookTable(lastEdited) + bookNumber}, {"1\n", bookFields}, {"0\n", editPrompt}},
             {{"1\n", bookTable(lastEdited) + bookNumber}, {"1\n", bookFields}, {"7\n", editPrompt}},
             {{"1\n", bookTable(lastEdited) + bookNumber}, {"1\n", bookFields}, {"x\n", editPrompt}},
             {{"1\n", bookTable(lastEdited) + bookNumber}, {"0\n", wrong + editPrompt}},
             {{"1\n", bookTable(lastEdited) + bookNumber}, {"x\n", wrong + editPrompt}},
             {{"1\n", bookTable(lastEdited) + bookNumber},
              {"1\n", bookFields},
              {"4\n", newValue},
              {"q\n", invalid + newValue},
              {"-5\n", titleRow(editedFirst) + editedOk + editPrompt}},
             {{"2\n", periodicalTable(seedPeriodicals) + "要操作的期刊编号是："}, {"3\n", wrong + editPrompt}},
             {{"2\n", periodicalTable(seedPeriodicals) + "要操作的期刊编号是："},
              {"2\n", periodicalFields},
              {"3\n", newValue},
              {"新社\n", titleRow(editedPeriodical) + editedOk + editPrompt}},
             {{"0\n", M},
              {"1\n", tables({editedFirst, edited5}, {seedPeriodicals[0], editedPeriodical}) + M},
              {"0\n", ""}}}),
     {}},
};

INSTANTIATE_TEST_SUITE_P(Stock, BookstoreScenario, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// 10000 books through the console: the last addition that fits, the refusal
// of the next one, the table numbered to 10000, and one search that deletes
// 9998 of them in a single pass.
TEST(BookstoreCapacity, TenThousandTitlesThenOneSearchDeletesThemAll) {
    const Title added{"I", "T", "A", "1", "1"};
    // The two seed books count towards the limit, so 9998 additions fill it exactly.
    const int toAdd = 10000 - 2;
    std::string input = "2\n", out = M + addHead(Fill::before) + addPrompt;
    std::vector<Title> full = seedBooks;
    for (int i = 0; i < toAdd; ++i) {
        input += "1\nI\nT\n1\n1\nA\n";
        // The head shows the number before the addition: 2 on the first round and 9999 on the
        // last.
        out += addedBook(2 + i) + addPrompt;
        full.push_back(added);
    }
    const std::vector<Title> periodicals = {seedPeriodicals[0], seedPeriodicals[1], {"P", "Q", "R", "1", "1"}};
    // The leading 1 asks for one more book and is refused before any field is read, so no book
    // data follows it. The next 2 adds a periodical, which shows that the book limit does not
    // block the other kind. Then 0 leaves, 1 lists, and 4 searches for "A", the author of every
    // added book but of no seed title or periodical.
    input += "1\n2\nP\nQ\n1\n1\nR\n0\n1\n4\nA\n";
    out += onErr("书籍已达上限10000种，无法继续添加。\n") + addPrompt + addedPeriodical(2) + addPrompt + M +
           tables(full, periodicals) + M + searchPrompt;
    // One answer for each match. An offer that was skipped or repeated would shift the answers
    // that follow and change the transcript.
    for (int i = 0; i < toAdd; ++i) {
        input += "y\n";
        out += offeredBook(added);
    }
    input += "0\n1\n0\n";
    // The success line is expected once for all 9998 deletions, and the final listing must hold
    // the two seed books again.
    out += "删除成功！\n" + searchPrompt + M + tables(seedBooks, periodicals) + M;

    Scratch scratch;
    const auto result =
        expectBookstore([](const Scratch&) {}, scratch, input, banner() + onErr(missingAccounts) + adminWelcome + out);
    EXPECT_EQ(result.exitCode, 0);
}

// Stock and sales figures at the ends of their ranges: a quantity that would
// wrap or stop being a number is asked again.
std::string restockScreen(const std::string& quantities, const std::string& after) {
    return restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + "要操作的书籍编号是：" + quantities +
           after + restockPrompt + M;
}
// The price is typed as 1e308 and shown as 1e+308. It lies close to the largest double, about
// 1.8e308, so selling 10 copies or reaching twice the price in total overflows to infinity.
const std::vector<Title> pricedHigh = seedBooksWith(0, &Title::price, "1e+308");

// Stock stays within -2147483648 to 2147483647. From 190, adding 2147483647 is refused, while
// 2147483457 lands exactly on the maximum. A negative sale raises the stock, so -2147483648 is
// refused and -2147483457 gives the same maximum, with a total of 25 times that, shown as
// -5.36871e+10. At a price of 1e308, 10 copies are refused and one is sold; a second copy is then
// refused because the running total, not the single sale, would overflow. A refused quantity
// changes neither stock nor total.
const StockCase limits[] = {
    {"RestockPastTheLargestStockIsAskedAgain",
     "5\n1\n1\n2147483647\n2147483457\n0\n0\n",
     M + restockScreen(restockQuantity + invalid + restockQuantity, restocked("2147483647")),
     {}},
    {"StockReachesTheSmallestAndNoFurther",
     "5\n1\n1\n-190\n1\n1\n-2147483648\n1\n1\n-1\n1\n0\n0\n",
     M + restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + "要操作的书籍编号是：" + restockQuantity +
         restocked("0") + restockPrompt + bookTable(seedBooksWith(0, &Title::stock, "0")) + "要操作的书籍编号是：" +
         restockQuantity + restocked("-2147483648") + restockPrompt +
         bookTable(seedBooksWith(0, &Title::stock, "-2147483648")) + "要操作的书籍编号是：" + restockQuantity +
         invalid + restockQuantity + restocked("-2147483647") + restockPrompt + M,
     {}},
    {"RefundThatWouldWrapIsAskedAgain",
     "6\n1\n1\n-2147483648\n-2147483457\n0\n0\n",
     M + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) + "要操作的书籍序号是：" + bookQuantity + invalid +
         bookQuantity + sold("2147483647", "-5.36871e+10") + sellPrompt + M,
     {}},
    {"SaleThatIsNotANumberIsAskedAgain",
     "3\n1\n1\n5\n1e308\n0\n6\n1\n1\n10\n1\n1\n1\n1\n1\n",
     M + editHead(Fill::before) + editPrompt + bookTable(seedBooks) +
         "要操作的书籍编号是：1.ISBN\t2.书籍名称\t3.作者\t4.库存量\t5.价格\t0."
         "放弃修改\n要修改的信息是：输入修改后的信息：" +
         titleRow(pricedHigh[0]) + "修改成功！\n" + editPrompt + M + sellHead(Fill::after) + sellPrompt +
         bookTable(pricedHigh) + "要操作的书籍序号是：" + bookQuantity + invalid + bookQuantity +
         sold("189", "1e+308") + sellPrompt +
         bookTable({{"9787302257646", "程序设计基础", "张三", "1e+308", "189"}, seedBooks[1]}) +
         "要操作的书籍序号是：" + bookQuantity + invalid + bookQuantity + invalid + bookQuantity,
     {}},
};

// Runs the same test body as the Stock cases. The different prefix keeps the two sets apart in the
// test names and lets them be filtered separately.
INSTANTIATE_TEST_SUITE_P(Limits, BookstoreStock, ::testing::ValuesIn(limits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
