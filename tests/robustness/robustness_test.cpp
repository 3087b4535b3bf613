// Random console scripts and files under fixed seeds: whatever is typed, the
// programs must not crash, hang or end with an unexpected status, and every
// file they write must keep its format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

#include "run_program.h"

namespace {

// Names each instance after its seed, such as Seed7, so a failing seed can be read from the test
// name and run alone with a filter.
std::string seedName(const ::testing::TestParamInfo<int>& info) { return "Seed" + std::to_string(info.param); }

using testing_support::RunResult;
using testing_support::Scratch;

using Rng = std::mt19937;

// N is deduced from the array, so it need not be passed. The distribution includes both ends,
// hence N - 1, and a choice listed twice is drawn twice as often.
template <typename T, size_t N>
const T& pick(Rng& rng, const T (&choices)[N]) {
    return choices[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// Pieces are appended whole until the drawn length is reached, so the word can end slightly past
// it, and a lone \xff byte may stand next to complete characters.
std::string longWord(Rng& rng) {
    static const char* const pieces[] = {"a", "中", "\xff", "9"};
    const size_t length = std::uniform_int_distribution<size_t>(100, 5000)(rng);
    std::string word;
    while (word.size() < length) word += pick(rng, pieces);
    return word;
}

// Words that make sense somewhere, mixed with words that make sense nowhere.
std::string randomWord(Rng& rng, const std::vector<std::string>& likely) {
    static const char* const odd[] = {
        "-1",
        "11",
        "3",
        "99999999999",
        "-99999999999",
        "2147483648",
        "25.5",
        "1e300",
        "-0.0",
        "1e-320",
        "abc",
        "x",
        "Y",
        "y",
        "N",
        "张三",
        "程序设计基础",
        "9787302257646",
        "北京大学出版社",
        "\x81",
        "\xff\xfe",
        "\xa1",
        "\x01\x02",
        "\x1b[A",
        "\x7f",
        "选此项以新建账户",
        "0",
        "00",
        "+5",
        "5x",
        "",
        "2147483647",
        "-2147483648",
        "1e308",
    };
    // Of 20 equal outcomes, 0 to 11 take a likely word (60%), 12 to 18 an odd one (35%) and 19 a
    // long one (5%). The likely list must not be empty, or its size minus one would wrap.
    const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
    if (kind < 12) return likely[std::uniform_int_distribution<size_t>(0, likely.size() - 1)(rng)];
    if (kind < 19) return pick(rng, odd);
    return longWord(rng);
}

std::string randomScript(Rng& rng, const std::vector<std::string>& likely) {
    // The line feed is listed three times in six, so half the words end a line that way and the
    // rest test the other separators.
    static const char* const separators[] = {"\n", "\n", "\n", " ", "\t", "\r\n"};
    const int words = std::uniform_int_distribution<int>(0, 120)(rng);
    std::string script;
    for (int i = 0; i < words; ++i) script += randomWord(rng, likely) + pick(rng, separators);
    // End of input anywhere, even inside a word.
    if (chance(rng, 0.3)) script.resize(std::uniform_int_distribution<size_t>(0, script.size())(rng));
    return script;
}

// AddressSanitizer and its relatives put "Sanitizer" in their reports, while UBSan prints "runtime
// error:" and may let the program go on to a normal exit, so the status alone would not show it.
bool sanitizerSpoke(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

// A final line end adds no empty entry: "a\nb\n" gives two lines. A carriage return stays in its
// line, where the whitespace checks can find it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// A list that starts with UTF-16's mark is one, and is saved as one: its
// units are its characters (a name left unchanged keeps its bytes, even
// those that form no character; an odd last byte stays last).
std::string utf16Units(std::string bytes) {
    // Without this the loop below would read a high byte that is not there.
    if (bytes.size() % 2) bytes.pop_back();
    std::string units;
    // The low byte comes first. The bytes 61 00 0A 00 become "a\n", while 0A 4E is one character
    // and becomes 'u', so its 0A is not mistaken for a line end.
    for (size_t at = 0; at < bytes.size(); at += 2) units += bytes[at + 1] == '\0' ? bytes[at] : 'u';
    return units;
}

// Five slots, one a line, each line ended, but the last where the list read
// had no line end after its last line (a list longer than the reader reads,
// 256 KiB, ends as a new one). Once a save leaves that last slot empty, the
// list ends with a line end all the same, and the next save keeps one.
void expectAccountFile(const std::string& bytes, const std::string& read) {
    const bool utf16 = bytes.rfind("\xff\xfe", 0) == 0;
    const std::string text = utf16 ? utf16Units(bytes.substr(2)) : bytes;
    const std::string before = utf16 ? utf16Units(read.substr(2)) : read;
    const bool lastEnded = before.empty() || before.back() == '\n' || read.size() > (std::size_t{256} << 10);
    const auto ends = std::count(text.begin(), text.end(), '\n');
    EXPECT_TRUE(ends == 5 || (ends == 4 && !lastEnded))
        << "ID.txt holds " << ends << " line ends: " << ::testing::PrintToString(text);
    for (const auto& slot : lines(text)) EXPECT_EQ(slot.find_first_of(" \t\r\n"), std::string::npos) << slot;
}

// Checks the header exactly and each later line by its shape, so a file with the header alone
// passes.
void expectStockFile(const std::string& text, const std::string& header) {
    // The second name may be missing. The price must be made of digits, signs, points and e, so
    // "inf" or "nan" in that place fails the match.
    static const std::regex row(R"([^\s]+\t *[^\s]+ *[^\s]* +[-+0-9.e]+ +-?[0-9]+)");
    const auto rows = lines(text);
    // Returns from this helper alone, before rows[0] is read; the calling test goes on and sees
    // the failure through HasFailure.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], header);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(std::regex_match(rows[i], row)) << rows[i];
}

void expectSalesFile(const std::string& text) {
    // The whole file must be this one line with its line end; a total of "inf" or "nan" does not
    // match.
    static const std::regex total(R"(总销售额：-?[0-9.e+-]+\n)");
    EXPECT_TRUE(std::regex_match(text, total)) << text;
}

// Right-aligns by bytes, not characters: a four-byte title in a field of 25 gets 21 spaces. The
// comparison comes before the subtraction because the sizes are unsigned; longer text is returned
// uncut.
std::string pad(const std::string& text, size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

const std::string bookHeader = "ISBN\t\t" + pad("书名", 25) + pad("作者", 20) + pad("价格", 15) + pad("库存", 15);
const std::string periodicalHeader =
    "ISBN\t\t" + pad("期刊名", 25) + pad("出版社", 20) + pad("价格", 20) + pad("库存", 15);

// Lays out an account file and gives its bytes, so a rewrite can be told apart.
std::optional<std::string> prepareAccounts(Rng& rng, const Scratch& scratch) {
    std::optional<std::string> accounts;
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0: return std::nullopt;  // no account file: the default account
    // The link points into a folder that is not created, so the name exists but leads to no file.
    // Nothing can be compared later, hence no bytes are returned.
    case 1: std::filesystem::create_symlink("missing/ID.txt", scratch.dir() / "ID.txt"); return std::nullopt;
    case 2: accounts = "a\nb\n"; break;
    // Starts with the UTF-16 mark but goes on with single-byte text, and its long word gives the
    // file a length that varies.
    case 3: accounts = "\xff\xfe\n\x81\n" + longWord(rng) + "\nd\ne\nf\n"; break;
    // Takes two outcomes of six, so a third of the runs start from a list of five full lines.
    default: accounts = "a\nb\nc\nd\n选此项以新建账户\n";
    }
    scratch.write("ID.txt", *accounts);
    return accounts;
}

void checkBookstoreRun(const RunResult& result, const Scratch& scratch, const std::optional<std::string>& accounts) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(sanitizerSpoke(result.err)) << result.err;
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1 || result.exitCode == 3) << result.exitCode;
    if (result.exitCode == 1) {
        EXPECT_NE(result.err.find("保存失败"), std::string::npos);
    }
    if (std::filesystem::is_regular_file(scratch.dir() / "ID.txt") && scratch.read("ID.txt") != accounts) {
        expectAccountFile(scratch.read("ID.txt"), accounts.value_or(""));
    }
    if (scratch.has("书籍.txt")) expectStockFile(scratch.read("书籍.txt"), bookHeader);
    if (scratch.has("期刊.txt")) expectStockFile(scratch.read("期刊.txt"), periodicalHeader);
    if (scratch.has("销售额.txt")) expectSalesFile(scratch.read("销售额.txt"));
}

// Follows the menus to restock, sell, reprice and report with quantities and
// prices at the edges, where stock could wrap and sums stop being numbers.
std::string stockScript(Rng& rng) {
    // 2147483457 + 190 is exactly 2147483647, the largest 32-bit int, so these quantities reach
    // the limit as well as pass it.
    static const char* const quantities[] = {"2147483647", "-2147483648", "2147483457", "-2147483457", "190",
                                             "-190",       "1",           "-1",         "0",           "1000000"};
    // Doubles end near 1.8e308, so adding 1.7e308 to itself gives infinity; 4e-320 lies below the
    // smallest normal double.
    static const char* const prices[] = {"1e308", "-1e308", "1.7e308", "25", "0", "4e-320"};
    std::string script;
    const int steps = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < steps; ++i) {
        const std::string kind = chance(rng, 0.5) ? "1" : "2";
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: script += "5\n" + kind + "\n1\n" + pick(rng, quantities) + "\n1\n0\n"; break;
        case 1: script += "6\n" + kind + "\n1\n" + pick(rng, quantities) + "\n1\n0\n"; break;
        case 2: script += "3\n" + kind + "\n1\n5\n" + pick(rng, prices) + "\n0\n"; break;
        // The 10 exports the stock, which leaves files for the format checks to read.
        default: script += "7\ny\n10\n";
        }
    }
    // One script in five leaves out the closing 0, so the input ends without an answer that quits.
    return script + (chance(rng, 0.8) ? "0\n" : "");
}

// Repeated entries weight the draw: "2" stands three times among the 24 words, "8" once.
const std::vector<std::string> bookstoreWords = {
    "1", "2", "3", "4", "5", "6",  "7", "8", "9", "10", "1", "2",
    "1", "2", "6", "5", "7", "10", "Y", "y", "N", "0",  "5", "200",
};

constexpr int scriptsPerShard = 250;

class BookstoreRobustness : public ::testing::TestWithParam<int> {};

// One generator feeds all runs of a seed, so a run depends on the draws before it. Adding or
// removing a draw anywhere changes each later script of that seed.
TEST_P(BookstoreRobustness, SurvivesRandomScripts) {
    Rng rng(static_cast<Rng::result_type>(GetParam()));
    for (int run = 0; run < scriptsPerShard; ++run) {
        Scratch scratch;
        const auto accounts = prepareAccounts(rng, scratch);
        const std::string script = chance(rng, 0.25) ? stockScript(rng) : randomScript(rng, bookstoreWords);
        // Set before the run, so that failures reported inside the check helper carry the seed,
        // run and script.
        SCOPED_TRACE(::testing::Message() << "seed " << GetParam() << " run " << run << " script: " << script);
        checkBookstoreRun(testing_support::runProgram(BOOKSTORE_EXE, scratch, script), scratch, accounts);
        // Stops at the first failing run, which keeps the report to one script.
        if (HasFailure()) return;
    }
}

// Range leaves out its end: seeds 1 to 10, or 2500 runs in all.
INSTANTIATE_TEST_SUITE_P(Seeds, BookstoreRobustness, ::testing::Range(1, 11), seedName);

// 15% of the numbers come from the extremes, one of which is no number; the rest lie between -20
// and 60.
std::string randomNumber(Rng& rng) {
    static const char* const extremes[] = {"2147483647", "-2147483648", "99999999999", "-1", "0", "100", "101", "x"};
    if (chance(rng, 0.15)) return pick(rng, extremes);
    return std::to_string(std::uniform_int_distribution<int>(-20, 60)(rng));
}

// Nine in ten are letters from 'A' to 'P' ('A' + 15); the others may be another letter, a stray
// byte or nothing.
std::string randomLetter(Rng& rng) {
    static const char* const odd[] = {"Z", "a", "\xc1", "0", "?", ""};
    if (chance(rng, 0.1)) return pick(rng, odd);
    return std::string(1, static_cast<char>('A' + std::uniform_int_distribution<int>(0, 15)(rng)));
}

// A map of random counts, letters and values, right or wrong in any place.
std::string randomMap(Rng& rng) {
    // A count of zero or below is still written in the first line, but its loop then adds no rows.
    const int castles = std::uniform_int_distribution<int>(-2, 110)(rng);
    const int roads = std::uniform_int_distribution<int>(-2, 200)(rng);
    std::string map = std::to_string(castles) + " " + std::to_string(roads) + "\n";
    for (int i = 0; i < castles; ++i) map += randomLetter(rng) + " " + randomNumber(rng) + "\n";
    for (int i = 0; i < roads; ++i) {
        // Keeps the range below valid when castles is zero or negative: -2 gives 1, and the draw
        // is then 0.
        const int within = std::max(castles, 1);
        // Road ends are drawn from 0 to castles - 1, except that one first end in twenty is a
        // random number that may lie outside.
        map += (chance(rng, 0.95) ? std::to_string(std::uniform_int_distribution<int>(0, within - 1)(rng))
                                  : randomNumber(rng)) +
               " " + std::to_string(std::uniform_int_distribution<int>(0, within - 1)(rng)) + " " + randomNumber(rng) +
               "\n";
    }
    return map;
}

// The sample map with a few bytes cut, doubled or replaced.
std::string mangledSampleMap(Rng& rng) {
    std::ifstream in(SAMPLE_MAP, std::ios::binary);
    std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zero is among the five outcomes, so some runs use the sample as it is.
    const int cuts = std::uniform_int_distribution<int>(0, 4)(rng);
    // Emptiness is tested on each pass, because an erase can remove the last byte and size() - 1
    // would then wrap.
    for (int i = 0; i < cuts && !map.empty(); ++i) {
        const size_t at = std::uniform_int_distribution<size_t>(0, map.size() - 1)(rng);
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0: map.erase(at, 1); break;
        // Doubles up to three bytes in place: "abcd" at 2 becomes "abcdcd", as substr stops at the
        // end of the text.
        case 1: map.insert(at, map.substr(at, 3)); break;
        default: map[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        }
    }
    return map;
}

const std::vector<std::string> gameWords = {"1", "1", "1", "2", "2", "0", "a", "b", "c", "d", "B", "C",  "D", "E",
                                            "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "BC", "x", "3"};

constexpr int mapsPerShard = 60;

class GameRobustness : public ::testing::TestWithParam<int> {};

// Broken maps are expected to end as quietly as good ones, with status 0.
TEST_P(GameRobustness, SurvivesRandomMapsAndScripts) {
    Rng rng(static_cast<Rng::result_type>(GetParam()));
    for (int run = 0; run < mapsPerShard; ++run) {
        Scratch scratch;
        const std::string map = chance(rng, 0.5) ? mangledSampleMap(rng) : randomMap(rng);
        // One run in twenty starts with no map file at all.
        if (!chance(rng, 0.05)) scratch.write("map.txt", map);
        const std::string script = randomScript(rng, gameWords);
        SCOPED_TRACE(::testing::Message() << "seed " << GetParam() << " run " << run << "\nmap:\n"
                                          << map << "\nscript: " << script);
        const auto result = testing_support::runProgram(GAME_EXE, scratch, script);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(sanitizerSpoke(result.err)) << result.err;
        EXPECT_EQ(result.exitCode, 0);
        // The game never writes a file.
        EXPECT_TRUE(scratch.files().empty() || scratch.files() == std::vector<std::string>{"map.txt"});
        if (HasFailure()) return;
    }
}

// Seeds 1 to 5, or 300 runs in all.
INSTANTIATE_TEST_SUITE_P(Seeds, GameRobustness, ::testing::Range(1, 6), seedName);

}  // namespace
