// Account lists as people write them: an editor's ID.txt in UTF-8 or UTF-16
// (with or without a byte-order mark, LF or CR LF) is shown and compared as
// a GBK list would be, and saved back in its own encoding. Each row logs in
// through slot 5 (a new account), switches account so that the saved list
// is read again, and changes the first account's ID.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bookstore_e2e.h"
#include "scratch_folder.h"

namespace {

using namespace bookstore_screens;
using testing_support::Scratch;

// text (UTF-8 in this source) in an editor's encoding (iconv's name), with
// its byte-order mark.
std::string written(const std::string& text, const char* encoding, const std::string& mark = "") {
    return mark + testing_support::recode(text, "UTF-8", encoding).value();
}

const std::string utf8Mark = "\xEF\xBB\xBF", utf16leMark = "\xFF\xFE", utf16beMark = "\xFE\xFF";
const std::string names = u8"张三\n李四\n王五\nguest\n选此项以新建账户\n";
const std::string namesAfter = u8"老板\n李四\n王五\nguest\n小王\n";
const std::vector<std::string> shown = {"张三", "李四", "王五", "guest", marker};
const std::string script = "5\n小王\n9\n1\n8\n老板\n0\n";

struct ListCase {
    const char* name;
    std::string file;                 // ID.txt as the editor wrote it
    const char* encoding;             // its encoding, as iconv names it
    std::string mark;                 // its byte-order mark, kept by the saves
    std::vector<std::string> before;  // the names the login shows (GBK)
    std::string after;                // the list saved at the end (UTF-8 in this source)
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class EditorsAccountList : public ::testing::TestWithParam<ListCase> {};

TEST_P(EditorsAccountList, IsShownAsGbkAndKeptInItsEncoding) {
    const ListCase& c = GetParam();
    std::vector<std::string> afterNew = c.before;
    afterNew[4] = "小王";
    const std::string screen = banner() + accountList(c.before) +
                               "请输入新账户的ID：新建账户成功并已写入账户列表！您现在拥有所有权限。\n" + hyphens47 +
                               welcome("小王") + "\f" + banner() + accountList(afterNew) + hyphens47 +
                               welcome(c.before[0]) + "输入目标ID：更改成功！当前ID为老板\n" + menu("老板");
    Scratch scratch;
    const auto result = expectBookstore([&](const Scratch& s) { s.write("ID.txt", c.file); }, scratch, script, screen);
    EXPECT_EQ(result.exitCode, 0);
    const std::string saved = testing_support::ScratchFolder::read(scratch.pathOf("ID.txt"));  // its own line ends
    ASSERT_EQ(saved.substr(0, c.mark.size()), c.mark) << "the byte-order mark is lost";
    const std::string text = testing_support::recode(saved.substr(c.mark.size()), c.encoding, "UTF-8").value_or(saved);
    EXPECT_EQ(text, c.after);
}

const ListCase lists[] = {
    {"Gbk", written(names, "GBK"), "GBK", "", shown, namesAfter},
    {"Utf8", names, "UTF-8", "", shown, namesAfter},
    {"Utf8WithMark", utf8Mark + names, "UTF-8", utf8Mark, shown, namesAfter},
    {"Utf16LittleEndian", written(names, "UTF-16LE", utf16leMark), "UTF-16LE", utf16leMark, shown, namesAfter},
    {"Utf16BigEndian", written(names, "UTF-16BE", utf16beMark), "UTF-16BE", utf16beMark, shown, namesAfter},
    // Its line ends as they were, on every platform.
    {"Utf8WithCrLf", u8"张三\r\n李四\r\n王五\r\nguest\r\n选此项以新建账户\r\n", "UTF-8", "", shown,
     u8"老板\r\n李四\r\n王五\r\nguest\r\n小王\r\n"},
    {"GbkWithCrLf", written(u8"张三\r\n李四\r\n王五\r\nguest\r\n选此项以新建账户\r\n", "GBK"), "GBK", "", shown,
     u8"老板\r\n李四\r\n王五\r\nguest\r\n小王\r\n"},
    {"Utf16WithCrLf", written(u8"张三\r\n李四\r\n王五\r\nguest\r\n选此项以新建账户\r\n", "UTF-16LE", utf16leMark),
     "UTF-16LE", utf16leMark, shown, u8"老板\r\n李四\r\n王五\r\nguest\r\n小王\r\n"},
    // As Notepad saves it: none after the last line, and none is added.
    {"WithoutALineEndAfterTheLast", u8"张三\r\n李四\r\n王五\r\nguest\r\n选此项以新建账户", "UTF-8", "", shown,
     u8"老板\r\n李四\r\n王五\r\nguest\r\n小王"},
    // A character GBK lacks is shown as "?", and kept as it was written.
    {"NameOutsideGbk",
     u8"张三\n李\U0001F600\n王五\nguest\n选此项以新建账户\n",
     "UTF-8",
     "",
     {"张三", "李?", "王五", "guest", marker},
     u8"老板\n李\U0001F600\n王五\nguest\n小王\n"},
    // The GBK bytes of 伪位 are also the UTF-8 of αλ: by the rule, a list
    // of such names alone is UTF-8.
    {"ShortGbkListThatIsValidUtf8IsUtf8",
     written(u8"伪位\nb\nc\nd\n", "GBK") + written(u8"选此项以新建账户\n", "UTF-8"),
     "UTF-8",
     "",
     {"αλ", "b", "c", "d", marker},
     u8"老板\nb\nc\nd\n小王\n"},
};

INSTANTIATE_TEST_SUITE_P(Lists, EditorsAccountList, ::testing::ValuesIn(lists),
                         [](const auto& info) { return std::string(info.param.name); });

// A name the program did not change keeps its bytes, whatever they hold: a
// lone UTF-16 surrogate, or an odd last byte that no UTF-16 unit takes (which
// stays last in the file, where the next read finds it again). The list has
// no line end after its last name, and gets none.
TEST(EditorsAccountList, KeepsTheBytesOfNamesItDidNotChange) {
    const std::string end("\n\0", 2);  // as the list has them, on every platform
    const std::string loneSurrogate("x\0\0\xD8", 4), oddEnd("e\0Z", 3);
    const std::string before =
        utf16leMark + std::string("a\0\n\0", 4) + loneSurrogate + std::string("\n\0c\0\n\0d\0\n\0", 10) + oddEnd;
    const std::string screen = banner() + accountList({"a", "x?", "c", "d", "e?"}) + hyphens47 + welcome("a") +
                               "输入目标ID：更改成功！当前ID为老板\n" + menu("老板") + "\f" + banner() +
                               accountList({"老板", "x?", "c", "d", "e?"}) + hyphens47 + welcome("x?");
    Scratch scratch;
    const auto result =
        expectBookstore([&](const Scratch& s) { s.write("ID.txt", before); }, scratch, "1\n8\n老板\n9\n2\n0\n", screen);
    EXPECT_EQ(result.exitCode, 0);
    const std::string boss = written(u8"老板", "UTF-16LE");
    EXPECT_EQ(scratch.read("ID.txt"), utf16leMark + boss + end + loneSurrogate + end + std::string("c\0", 2) + end +
                                          std::string("d\0", 2) + end + std::string("e\0", 2) + "Z");
}

}  // namespace

namespace {

// A name typed into an ASCII list, whose GBK bytes could make the whole list
// read as UTF-8: kept where the list still reads back as typed (前台's bytes
// are valid UTF-8, but not Chinese there), else refused at the prompt.
struct TypedName {
    const char* name;
    std::string typed;
    bool kept;
};

void PrintTo(const TypedName& c, std::ostream* os) { *os << c.name; }

class NameInAnAsciiList : public ::testing::TestWithParam<TypedName> {};

TEST_P(NameInAnAsciiList, ReadsBackAsTypedOrIsRefused) {
    const TypedName& c = GetParam();
    const std::string kept = c.kept ? c.typed : "ok";
    const std::string again = c.kept ? "" : "输入目标ID：" + onErr("该ID存入ID.txt后无法按原样读回，请重新输入。\n");
    Scratch scratch;
    auto result = expectBookstore([](const Scratch& s) { s.write("ID.txt", "a\nb\nc\nd\ne\n"); }, scratch,
                                  "1\n8\n" + c.typed + (c.kept ? "" : "\nok") + "\n9\n1\n0\n",
                                  banner() + accountList({"a", "b", "c", "d", "e"}) + hyphens47 + welcome("a") + again +
                                      "输入目标ID：更改成功！当前ID为" + kept + "\n" + menu(kept) + "\f" + banner() +
                                      accountList({kept, "b", "c", "d", "e"}) + hyphens47 + welcome(kept));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(scratch.read("ID.txt"), kept + "\nb\nc\nd\ne\n");
}

const TypedName typedNames[] = {
    {"CommonWordThatIsValidUtf8", "前台", true},
    {"AnotherSuchWord", "职员", true},
    // Its GBK bytes are the UTF-8 of "中A": the list would read as UTF-8.
    {"NameThatWouldReadAsChinese", "涓瑼", false},
};

INSTANTIATE_TEST_SUITE_P(Lists, NameInAnAsciiList, ::testing::ValuesIn(typedNames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
