// Login, accounts and the main menu, run end to end with scripted input and
// the streams captured in files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "bookstore_e2e.h"

namespace {

using namespace bookstore_screens;
using testing_support::repeated;
using testing_support::Scratch;

// How a row prepares ID.txt beyond its text. With linkIntoMissingFolder the name exists but leads
// nowhere: the login finds no list, as with missing, yet a save cannot create one.
enum class AccountFile { missing, linkIntoMissingFolder };

// One scripted run and what it must leave behind. Rows fill the fields by position, so their order
// here matters; the last has a default that nearly all rows rely on.
struct SessionCase {
    const char* name;
    std::optional<std::string> accounts;  // ID.txt before the run; nullopt: none
    // One answer per line, and the text running out is itself a case. "2\n8\nx\n0\n" picks slot 2,
    // takes item 8 to change its ID, types x and leaves with 0.
    std::string input;
    std::string screen;  // error lines marked with onErr
    // In these rows 0 is an ordinary end, including end of input after login, 3 a login choice
    // that names no account, and 1 a save that failed.
    int exitCode;
    std::optional<std::string> accountsAfter;  // nullopt: no ID.txt left behind
    // Set the link only where accounts is nullopt: creating it throws if ID.txt is already there.
    AccountFile without = AccountFile::missing;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in SessionCase's namespace.
// Without it a failure would dump the raw bytes of the struct.
void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class BookstoreSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(BookstoreSession, MatchesTranscript) {
    const SessionCase& c = GetParam();
    if (!testing_support::nativePrograms && c.without == AccountFile::linkIntoMissingFolder) GTEST_SKIP();
    Scratch scratch;
    // Handed to expectBookstore to be called, not run here, so it works on the folder it is given
    // and not on scratch.
    const auto setUp = [&c](const Scratch& folder) {
        if (c.accounts) folder.write("ID.txt", *c.accounts);
        // The target is relative to the link's own folder, and nothing creates "missing", so the
        // link dangles; create_symlink does not need its target to exist.
        if (c.without == AccountFile::linkIntoMissingFolder)
            std::filesystem::create_symlink("missing/ID.txt", folder.dir() / "ID.txt");
    };
    const auto result = expectBookstore(setUp, scratch, c.input, c.screen);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // The link itself is still in the folder, so the check for an empty one below would fail
    // although no list was written.
    if (c.without == AccountFile::linkIntoMissingFolder) return;
    if (c.accountsAfter) {
        // The exact list of names also catches a leftover beside ID.txt, such as a temporary file
        // from a save.
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"ID.txt"});
        EXPECT_EQ(scratch.read("ID.txt"), testing_support::asCompared(*c.accountsAfter));
    } else {
        // Logging in to the default account and leaving must not create a list; only a changed ID
        // does.
        EXPECT_TRUE(scratch.files().empty());
    }
}

// The hyphens follow an accepted choice, so rows with a refused one use sampleList alone. Slot 5
// rows do too, since the prompt for the new ID comes between the list and the hyphens.
const std::string sampleLogin = sampleList + hyphens47;  // the sample list, one account chosen
const std::string tooLong = "ID过长（最多16384字节），请重新输入。\n";
// The longest name accepted; with the row that types 16385 bytes and is asked again, it pins the
// limit from both sides.
const std::string longest(16384, 'y');
// A list of exactly the bytes the reader takes (256 KiB), its fifth name
// ending at its last byte.
const std::string atTheLimit = "a\nb\nc\nd\n" + std::string((std::size_t{256} << 10) - 9, ' ') + "e";

// Must stay below the strings it uses, which are initialised in order of declaration. A bad choice
// at login ends the run, so the "0" after "x" goes unread, while the main menu asks again: four
// bad lines give four repeats, "abc def" counting as one. The default account has no slot in the
// list, so changing its ID to root saves five empty names, "\n\n\n\n\n".
const SessionCase sessions[] = {
    {"NoAccountFileLogsInTheDefaultAccount", std::nullopt, "0\n", banner() + missing + welcome(admin), 0, std::nullopt},
    {"MarkerInSlotFiveCreatesAnAccount", sampleAccounts, "5\ne\n0\n",
     banner() + sampleList + "请输入新账户的ID：新建账户成功并已写入账户列表！您现在拥有所有权限。\n" + hyphens47 +
         welcome("e"),
     0, "a\nb\nc\nd\ne\n"},
    {"EmptyLinesAreSkipped", "a\n\nb\nc\nd\ne\n", "2\n0\n",
     banner() + accountList({"a", "b", "c", "d", "e"}) + hyphens47 + welcome("b"), 0, "a\n\nb\nc\nd\ne\n"},
    {"WordsAreSplitAndOnlyFiveRead", "a b\r\nc\td\ne f\n", "5\n0\n",
     banner() + accountList({"a", "b", "c", "d", "e"}) + hyphens47 + welcome("e"), 0, "a b\r\nc\td\ne f\n"},
    {"ShortListGivesEmptyNames", "a\nb\n", "4\n0\n", banner() + accountList({"a", "b"}) + hyphens47 + welcome(""), 0,
     "a\nb\n"},
    {"ChoiceZeroNamesNoAccount", sampleAccounts, "0\n", banner() + sampleList + onErr(refused), 3, sampleAccounts},
    {"ChoiceSixNamesNoAccount", sampleAccounts, "6\n", banner() + sampleList + onErr(refused), 3, sampleAccounts},
    {"NegativeChoiceNamesNoAccount", sampleAccounts, "-1\n", banner() + sampleList + onErr(refused), 3, sampleAccounts},
    {"LetterNamesNoAccount", sampleAccounts, "x\n0\n", banner() + sampleList + onErr(refused), 3, sampleAccounts},
    {"EndOfInputNamesNoAccount", sampleAccounts, "", banner() + sampleList + onErr(refused), 3, sampleAccounts},
    {"EndOfInputAtNewIdSavesNothing", sampleAccounts, "5\n", banner() + sampleList + "请输入新账户的ID：", 0,
     sampleAccounts},
    // The list reader takes names of up to 16384 bytes: a longer one would
    // leave a list that no later login could read.
    {"NameLongerThanTheListReaderTakesIsAskedForAgain", sampleAccounts, "5\n" + std::string(17000, 'x') + "\ne\n0\n",
     banner() + sampleList + "请输入新账户的ID：" + onErr(tooLong) +
         "请输入新账户的ID：新建账户成功并已写入账户列表！您现在拥有所有权限。\n" + hyphens47 + welcome("e"),
     0, "a\nb\nc\nd\ne\n"},
    {"ChangedIdLongerThanTheListReaderTakesIsAskedForAgain", sampleAccounts,
     "2\n8\n" + std::string(16385, 'x') + "\nx\n0\n",
     banner() + sampleLogin + welcome("b") + "输入目标ID：" + onErr(tooLong) + "输入目标ID：更改成功！当前ID为x\n" +
         menu("x"),
     0, "a\nx\nc\nd\n" + marker + "\n"},
    {"ListOfExactlyTheReadersLimitIsReadWhole", atTheLimit, "5\n0\n",
     banner() + accountList({"a", "b", "c", "d", "e"}) + hyphens47 + welcome("e"), 0, atTheLimit},
    {"LongestNameIsReadBack", sampleAccounts, "2\n8\n" + longest + "\n9\n2\n0\n",
     banner() + sampleLogin + welcome("b") + "输入目标ID：更改成功！当前ID为" + longest + "\n" + menu(longest) + "\f" +
         banner() + accountList({"a", longest, "c", "d", marker}) + hyphens47 + welcome(longest),
     0, "a\n" + longest + "\nc\nd\n" + marker + "\n"},
    {"ChangeIdOfSlotTwo", sampleAccounts, "2\n8\nx\n0\n",
     banner() + sampleLogin + welcome("b") + "输入目标ID：更改成功！当前ID为x\n" + menu("x"), 0,
     "a\nx\nc\nd\n" + marker + "\n"},
    {"ChangeIdOfDefaultAccountCreatesFile", std::nullopt, "8\nroot\n0\n",
     banner() + missing + welcome(admin) + "输入目标ID：更改成功！当前ID为root\n" + menu("root"), 0, "\n\n\n\n\n"},
    {"EndOfInputAtNewIdOfItemEight", std::nullopt, "8\n", banner() + missing + welcome(admin) + "输入目标ID：", 0,
     std::nullopt},
    {"SwitchAccountReadsTheListAgain", sampleAccounts, "2\n8\nx\n9\n2\n0\n",
     banner() + sampleLogin + welcome("b") + "输入目标ID：更改成功！当前ID为x\n" + menu("x") + "\f" + banner() +
         accountList({"a", "x", "c", "d", marker}) + hyphens47 + welcome("x"),
     0, "a\nx\nc\nd\n" + marker + "\n"},
    {"SwitchedMenuStillEndsOnZero", sampleAccounts, "1\n9\n3\n0\n",
     banner() + sampleLogin + welcome("a") + "\f" + banner() + sampleLogin + welcome("c"), 0, sampleAccounts},
    {"InvalidMenuNumbersAskAgain", std::nullopt, "11\n-1\nabc def\n99999999999\n0\n",
     banner() + missing + welcome(admin) + repeated(invalid + menu(admin), 4), 0, std::nullopt},
    {"EndOfInputAtMainMenuEndsQuietly", std::nullopt, "", banner() + missing + welcome(admin), 0, std::nullopt},
    {"KindMenuForAddingAsksAgainOnInvalidKinds", std::nullopt, "2\n3\nq\n-1\n0\n0\n",
     banner() + missing + welcome(admin) +
         ">>>>>>>>>>增加书刊<<<<<<<<<<\n            1.书籍类\n            2.期刊类\n        0.退出该操作\n" +
         "要对哪类进行增加操作（输入0返回主菜单）:" +
         repeated(invalid + "要对哪类进行增加操作（输入0返回主菜单）:", 3) + menu(admin),
     0, std::nullopt},
    {"KindMenuForEditingEndsOnInput", std::nullopt, "3\n7\n",
     banner() + missing + welcome(admin) +
         ">>>>>>>>>>修改书刊信息<<<<<<<<<<\n            1.书籍类\n            2.期刊类\n        0.退出该操作\n" +
         "要对哪类进行修改操作（输入0返回主菜单）:" + invalid + "要对哪类进行修改操作（输入0返回主菜单）:",
     0, std::nullopt},
    {"UnwritableAccountFileEndsWithStatusOne", std::nullopt, "8\nx\n0\n",
     banner() + missing + welcome(admin) + "输入目标ID：" +
         unsaved(during("新建临时文件", "No such file or directory")),
     1, std::nullopt, AccountFile::linkIntoMissingFolder},
};

// The row's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Accounts, BookstoreSession, ::testing::ValuesIn(sessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
