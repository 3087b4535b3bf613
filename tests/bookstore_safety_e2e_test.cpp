// What the bookstore keeps is never lost or corrupted: a failed write leaves
// the old file whole and no stray file, a failure is never told as success,
// and no figure wraps or stops being a number.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "bookstore_e2e.h"

namespace {

using namespace bookstore_screens;
using testing_support::Scratch;
namespace fs = std::filesystem;

// Runs the bookstore program in a scratch folder under faults (a full disk, a file-size limit, a
// folder in a file's place) and at the edges of its numbers. Each table row prepares the folder,
// gives the typed input and states the expected screen, exit code and files. One parameterized
// test plays the row through expectBookstore and then compares what is left in the folder. A
// separate test saves through a link.
const std::string admin = "超级管理员";
const std::string M = menu(admin);
const std::string marker = "选此项以新建账户";
// In these rows a failed account save ends the program with exit code 1, so the 0 typed after it
// is not needed. A failed export goes back to the menu and the run ends with 0.
const std::string unsaved = onErr("未检测到账户列表文件ID.txt！保存失败。\n");
const std::string missing = onErr(missingAccounts);
const std::string invalid = onErr(invalidValue);
const std::string longId(6000, 'x');  // more than the 4096 bytes a file may grow to here
const std::string tooLarge = "File too large";

struct SafetyCase {
    const char* name;
    std::function<void(const Scratch&)> setUp;
    std::string input;
    std::string screen;  // error lines marked with onErr
    int exitCode;
    // A folder or a link to a device needs an entry too; its bytes are given as an empty string
    // and are not compared.
    std::map<std::string, std::string> filesAfter;  // every name left in the folder, with its bytes
    std::optional<size_t> fileSizeLimit = std::nullopt;
    bool madeWithPosix = false;  // a link to a device or a file-size limit
};

// GoogleTest prints a parameter through this function; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.name; }

class BookstoreSafety : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(BookstoreSafety, KeepsEveryFileWhole) {
    const SafetyCase& c = GetParam();
    if (testing_support::programsUnderWine && (c.madeWithPosix || c.fileSizeLimit)) GTEST_SKIP();
    Scratch scratch;
    const auto result = expectBookstore(c.setUp, scratch, c.input, c.screen, {{}, c.fileSizeLimit});
    EXPECT_EQ(result.exitCode, c.exitCode);
    std::vector<std::string> names;
    // The map gives its names in sorted order, which is the order the comparison with
    // scratch.files() relies on.
    for (const auto& [name, bytes] : c.filesAfter) {
        names.push_back(name);
        // symlink_status looks at the link itself, so 期刊.txt leading to /dev/full is not read;
        // reading that device would never reach an end.
        if (fs::is_regular_file(fs::symlink_status(scratch.dir() / name))) {
            EXPECT_EQ(scratch.read(name), bytes) << name;
        }
    }
    // The whole list is compared, so a temporary file left behind by a failed save fails the row
    // even when the old file is intact.
    EXPECT_EQ(scratch.files(), names);
}

const std::string sampleList = "a\nb\nc\nd\n" + marker + "\n";
// The list is captured by copy because the returned function runs long after this parameter is
// gone.
auto accounts(const std::string& list) {
    return [list](const Scratch& scratch) { scratch.write("ID.txt", list); };
}
auto noAccounts() {
    return [](const Scratch&) {};
}

// The first ID is 18 characters long, so a field width left on the stream by an earlier screen
// would cut it when the list is read again.
const std::string longFirst = "manager_account_01\nb\nc\nd\n" + marker + "\n";
const std::string longFirstList = accountList({"manager_account_01", "b", "c", "d", marker});

std::string restockScreen(const std::string& quantities, const std::string& after) {
    return restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) + "要操作的书籍编号是：" + quantities +
           after + restockPrompt + M;
}
const std::string restockQuantity = "要增加的库存量是：";
// Book 1 starts with 190. Adding 2147483647 would pass the largest int and is refused, while
// 2147483457 gives exactly 2147483647. Downwards, -2147483648 is reached from 0, then -1 is
// refused and 1 gives -2147483647.
std::string restocked(const std::string& stock) { return "库存增加成功！目前库存为：" + stock + "\n"; }

// At this price ten copies come to 1e309, which a double can't hold, so the quantity is asked
// again. One copy sells for 1e+308; a second would take the total to 2e308, so it is refused as
// well.
const std::vector<Title> pricedHigh = seedBooksWith(0, &Title::price, "1e+308");
// A negative sale is a refund that raises the stock: -2147483648 would take 190 past the largest
// int, while -2147483457 gives 2147483647 and an amount of -2147483457 * 25, shown as
// -5.36871e+10.
const std::string sellQuantity = "销售的库存量是：";

const SafetyCase cases[] = {
    // A failed export used to leave its field width on the shared stream: the
    // next login split the long ID in two and the marker fell off the list.
    {"FailedExportLeavesNoStateForTheNextLogin",
     [](const Scratch& scratch) {
         // The account list is read at both logins, with the failed export between them. The
         // device opens normally and refuses the bytes, so the failure comes at the write, after
         // 书籍.txt has been saved whole.
         scratch.write("ID.txt", longFirst);
         fs::create_symlink("/dev/full", scratch.dir() / "期刊.txt");
     },
     "1\n10\n9\n2\n8\nbob\n0\n",
     banner() + longFirstList + hyphens47 + welcome("manager_account_01") + onErr(cannotWrite("期刊.txt", diskFull)) +
         menu("manager_account_01") + "\f" + banner() + longFirstList + hyphens47 + welcome("b") +
         "输入目标ID：更改成功！当前ID为bob\n" + menu("bob"),
     0,
     {{"ID.txt", "manager_account_01\nbob\nc\nd\n" + marker + "\n"}, {"书籍.txt", bookFile(seedBooks)},
      {"期刊.txt", ""}},
     std::nullopt, true},
    {"FullDiskKeepsTheOldAccountList", accounts(sampleList), "2\n8\n" + longId + "\n0\n",
     banner() + accountList({"a", "b", "c", "d", marker}) + hyphens47 + welcome("b") + "输入目标ID：" + unsaved, 1,
     {{"ID.txt", sampleList}}, 4096},
    {"NewAccountIsNotToldBeforeItsSave", accounts(sampleList), "5\n" + longId + "\n0\n",
     banner() + accountList({"a", "b", "c", "d", marker}) + "请输入新账户的ID：" + unsaved, 1,
     {{"ID.txt", sampleList}}, 4096},
    {"FullDiskKeepsTheOldExport",
     [](const Scratch& scratch) { scratch.write("书籍.txt", "old\n"); },
     "2\n1\nI\n" + std::string(3000, 'T') + "\n1\n1\nA\n0\n10\n0\n",
     banner() + missing + welcome(admin) + addHead(Fill::before) + addPrompt + addedBook(2) + addPrompt + M +
         onErr(cannotWrite("书籍.txt", tooLarge)) + M,
     0,
     {{"书籍.txt", "old\n"}, {"期刊.txt", periodicalFile(seedPeriodicals)}}, 2048},
    {"FolderNamedLikeTheAccountListIsNeitherReadNorReplaced",
     [](const Scratch& scratch) { fs::create_directory(scratch.dir() / "ID.txt"); }, "8\nx\n0\n",
     banner() + missing + welcome(admin) + "输入目标ID：" + unsaved, 1, {{"ID.txt", ""}}},
    {"RestockPastTheLargestStockIsAskedAgain", noAccounts(), "5\n1\n1\n2147483647\n2147483457\n0\n0\n",
     banner() + missing + welcome(admin) +
         restockScreen(restockQuantity + invalid + restockQuantity, restocked("2147483647")),
     0, {}},
    {"StockReachesTheSmallestAndNoFurther", noAccounts(), "5\n1\n1\n-190\n1\n1\n-2147483648\n1\n1\n-1\n1\n0\n0\n",
     banner() + missing + welcome(admin) + restockHead(Fill::before) + restockPrompt + bookTable(seedBooks) +
         "要操作的书籍编号是：" + restockQuantity + restocked("0") + restockPrompt +
         bookTable(seedBooksWith(0, &Title::stock, "0")) + "要操作的书籍编号是：" + restockQuantity +
         restocked("-2147483648") + restockPrompt + bookTable(seedBooksWith(0, &Title::stock, "-2147483648")) +
         "要操作的书籍编号是：" + restockQuantity + invalid + restockQuantity + restocked("-2147483647") +
         restockPrompt + M,
     0, {}},
    {"RefundThatWouldWrapIsAskedAgain", noAccounts(), "6\n1\n1\n-2147483648\n-2147483457\n0\n0\n",
     banner() + missing + welcome(admin) + sellHead(Fill::before) + sellPrompt + bookTable(seedBooks) +
         "要操作的书籍序号是：" + sellQuantity + invalid + sellQuantity + sold("2147483647", "-5.36871e+10") +
         sellPrompt + M,
     0, {}},
    {"SaleThatIsNotANumberIsAskedAgain", noAccounts(), "3\n1\n1\n5\n1e308\n0\n6\n1\n1\n10\n1\n1\n1\n1\n1\n",
     banner() + missing + welcome(admin) + editHead(Fill::before) + editPrompt + bookTable(seedBooks) +
         "要操作的书籍编号是：1.ISBN\t2.书籍名称\t3.作者\t4.库存量\t5.价格\t0.放弃修改\n要修改的信息是：输入修改后的信息：" +
         titleRow(pricedHigh[0]) + "修改成功！\n" + editPrompt + M + sellHead(Fill::after) + sellPrompt +
         bookTable(pricedHigh) + "要操作的书籍序号是：" + sellQuantity + invalid + sellQuantity + sold("189", "1e+308") +
         sellPrompt + bookTable({{"9787302257646", "程序设计基础", "张三", "1e+308", "189"}, seedBooks[1]}) +
         "要操作的书籍序号是：" + sellQuantity + invalid + sellQuantity + invalid + sellQuantity,
     0, {}},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, BookstoreSafety, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A replaced file keeps what the user set up around it: the link that
// leads to it, and its permissions.
TEST(BookstoreSafety, ReplacingKeepsTheLinkAndThePermissions) {
    if (testing_support::programsUnderWine) GTEST_SKIP();
    Scratch scratch;
    fs::create_directory(scratch.dir() / "real");
    scratch.write("real/ID.txt", sampleList);
    // A newly made file would normally not get 0640, so finding it afterwards shows that the save
    // carried the mode over.
    fs::permissions(scratch.dir() / "real/ID.txt", fs::perms(0640));
    // A relative target is resolved from the folder of the link, not from the folder the test runs
    // in.
    fs::create_symlink("real/ID.txt", scratch.dir() / "ID.txt");
    const auto result = runBookstore(scratch, "2\n8\nx\n0\n");
    EXPECT_EQ(result.exitCode, 0);
    // A save that renamed its new file over the link would leave a regular file here and the old
    // list in real.
    EXPECT_TRUE(fs::is_symlink(scratch.dir() / "ID.txt"));
    EXPECT_EQ(scratch.read("real/ID.txt"), "a\nx\nc\nd\n" + marker + "\n");
    EXPECT_EQ(fs::status(scratch.dir() / "real/ID.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"ID.txt", "real"}));
}

}  // namespace
