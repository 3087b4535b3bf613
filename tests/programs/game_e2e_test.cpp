// The castle game run end to end: menus, whole games and the route screens.
#include <gtest/gtest.h>

#include <filesystem>

#include <optional>

#include "run_program.h"

namespace {

using testing_support::Scratch;

// What a cleared screen leaves in redirected output.
const std::string cls = "\f";
// Expected after a win, a loss, a trapped start and a route screen. A rejected menu choice goes on
// without it.
const std::string pause = "请按任意键继续. . .\n";
const std::string rule101(101, '-');

// mapLines must bring its own newline for each castle; an empty string gives the empty map. The
// text stops right after the prompt because redirected input is not echoed, so the next screen is
// appended directly.
std::string mainMenu(const std::string& mapLines) {
    return cls + " 欢迎来到远征秘境游戏, 地图数据已读取，游戏地图如下（括号内为财富值）：\n" + rule101 + "\n" +
           mapLines + "勇士初始在A城堡，到达P城堡即胜利，若HP归零则失败。\n" + rule101 +
           "\n-----------游戏玩法------------\n1.开始游戏\n2.最优路线\n0.离开游戏\n请选择：";
}

const std::string routeMenu = cls + "===最优路线寻找===\n1.生命值最高\n2.财富值最高\n0.返回上层子菜单\n请输入：";

std::string status(int hp, int wealth) {
    const std::string rule = "---------------------------------------\n";
    return rule + "当前勇士状态 | 血量：" + std::to_string(hp) + " 财富值：" + std::to_string(wealth) + "\n" + rule;
}

// Kept apart from the prompt because a castle without roads shows the listing but asks for no
// destination, as in trapped.
std::string roadsFrom(char castle, const std::string& roads) {
    return std::string("当前在城堡 ") + castle + " , 可去的城堡如下：\n" + roads + "\n";
}

std::string turn(char castle, const std::string& roads) { return roadsFrom(castle, roads) + "请输入要去的城堡："; }

std::string win(int hp, int wealth) {
    return cls + "\n游戏胜利！感谢游玩！最终勇者状态：\n" + status(hp, wealth) + pause;
}

// Holds no pause: when the warrior reaches P without HP, the win screen follows at once and brings
// the only one. Cases that end in a plain loss add the pause themselves.
const std::string loss = "游戏失败，不要灰心，重新再来！\n";
// A warrior at A without a road out.
const std::string trapped = cls + roadsFrom('A', "") + "这里没有通往A到P中其他城堡的路，游戏无法继续。\n" + pause;

// The small example map.
const std::string exampleMap = "3 3\nA 0\nB 20\nC 15\n0 1 10\n0 2 30\n1 2 5\n";
const std::string exampleMenu = mainMenu(
    "城堡A(0): [->城堡B 危险值: 10][->城堡C 危险值: 30]\n城堡B(20): [->城堡A 危险值: 10][->城堡C 危险值: 5]\n"
    "城堡C(15): [->城堡A 危险值: 30][->城堡B 危险值: 5]\n");

// The worked game: A to P with roads among A, B, C and P only.
std::string workedMap() {
    // Road lines name castles by position in the file, counted from 0, so "1 15 80" joins B and P.
    // A, B, C, the twelve letters D to O and P make up the 16 announced in the header.
    std::string map = "16 5\nA 0\nB 5\nC 8\n";
    for (char c = 'D'; c <= 'O'; ++c) map += std::string(1, c) + " 0\n";
    return map + "P 10\n0 1 30\n0 2 60\n1 2 20\n1 15 80\n2 15 30\n";
}

std::string workedLines() {
    std::string lines =
        "城堡A(0): [->城堡B 危险值: 30][->城堡C 危险值: 60]\n"
        "城堡B(5): [->城堡A 危险值: 30][->城堡C 危险值: 20][->城堡P 危险值: 80]\n"
        "城堡C(8): [->城堡A 危险值: 60][->城堡B 危险值: 20][->城堡P 危险值: 30]\n";
    for (char c = 'D'; c <= 'O'; ++c) lines += std::string("城堡") + c + "(0): \n";
    return lines + "城堡P(10): [->城堡B 危险值: 80][->城堡C 危险值: 30]\n";
}

const std::string workedMenu = mainMenu(workedLines());
// During play the listing also gives the wealth of the far castle, which the map listing leaves
// out, so the two need separate strings.
const std::string atA = turn('A', "[->城堡B(5):  危险值: 30][->城堡C(8):  危险值: 60]");
const std::string atB = turn('B', "[->城堡A(0):  危险值: 30][->城堡C(8):  危险值: 20][->城堡P(10):  危险值: 80]");
const std::string atC = turn('C', "[->城堡A(0):  危险值: 60][->城堡B(5):  危险值: 20][->城堡P(10):  危险值: 30]");
const std::string game = cls + atA;

const std::string selfRoadMap = "2 2\nA 0\nP 0\n0 0 5\n0 1 10\n";

// The direct road to C costs 60, but going through B costs 30 + 20 = 50. P then costs 50 + 30 = 80
// against 30 + 80 = 110 straight from B, which leaves 100 - 80 = 20 HP.
std::string bestHpScreen() {
    std::string lines =
        "最佳生命值路径结果如下：\n16\n"
        "城堡A：最小危险值 0，剩余血量 100，路线：A\n"
        "城堡B：最小危险值 30，剩余血量 70，路线：A -> B\n"
        "城堡C：最小危险值 50，剩余血量 50，路线：A -> B -> C\n";
    for (char c = 'D'; c <= 'O'; ++c) lines += std::string("城堡") + c + "：从城堡A出发无路可达\n";
    return lines + "城堡P：最小危险值 80，剩余血量 20，路线：A -> B -> C -> P\n" + pause;
}

const std::string noWay = "\n按此走法无法到达城堡O。\n沿途财富值：";
const std::string openError = testing_support::onErr("打开文件错误！\n");

// An ASCII map as an editor saves it in UTF-16, with its byte-order mark.
std::string inUtf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each pair is built from a character list, since a string literal would end at the zero byte.
    // Adding a zero byte is right only for ASCII: 'A' becomes 00 41 or 41 00.
    for (char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

struct GameCase {
    const char* name;
    std::optional<std::string> map;  // map.txt before the run; nullopt: none
    std::string input;
    std::string screen;  // error lines marked with onErr
};

// GoogleTest finds this through the argument type and prints the short name instead of the raw
// bytes of the struct.
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class GameSession : public ::testing::TestWithParam<GameCase> {};

TEST_P(GameSession, MatchesTranscript) {
    const GameCase& c = GetParam();
    Scratch scratch;
    const auto setUp = [&c](const Scratch& folder) {
        if (c.map) folder.write("map.txt", *c.map);
    };
    const auto result = testing_support::expectTranscript(GAME_EXE, setUp, scratch, c.input, c.screen);
    // A missing map, a faulty map, a lost game and input that runs out all still end in a normal
    // exit.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(scratch.files(), c.map ? std::vector<std::string>{"map.txt"} : std::vector<std::string>{});
    if (c.map) {
        EXPECT_EQ(scratch.read("map.txt"), *c.map);
    }
}

// A 1 left over after the choice that ends the program would add a game screen if it were read. On
// the worked map the wealth walk takes C (8) before B (5), then P (10), which gives 18. It stops
// there although B is unvisited, because the richest neighbour of P is C, already on the path.
const GameCase menus[] = {
    {"ExampleMapThenZero", exampleMap, "0\n1\n", exampleMenu},
    {"MapWithAUtf8MarkLoadsAsThePlainOne", "\xEF\xBB\xBF" + exampleMap, "0\n1\n", exampleMenu},
    {"MapInUtf16LoadsAsThePlainOne", inUtf16(exampleMap, false), "0\n1\n", exampleMenu},
    {"MapInUtf16BigEndianLoadsAsThePlainOne", inUtf16(exampleMap, true), "0\n1\n", exampleMenu},
    {"NoMapFileShowsAnEmptyMap", std::nullopt, "0\n", openError + mainMenu("")},
    {"MapFaultNamesItsLine", "2 0\nA 1\nB 2.5\n", "0\n",
     testing_support::onErr("map.txt 第3行：此处应为第2个城堡的财富值（整数）。\n") + mainMenu("城堡A(1): \n")},
    {"InvalidChoicesInBothMenus", exampleMap, "7\n-1\n2\n3\n0\n0\n",
     exampleMenu + "输入有误，游戏结束。" + exampleMenu + "输入有误，游戏结束。" + exampleMenu + routeMenu +
         "输入有误，请重新输入！\n" + routeMenu + exampleMenu},
    {"LetterAtMainMenuEnds", exampleMap, "x\n1\n", exampleMenu},
    {"LetterInSubmenuEndsFromMainMenu", exampleMap, "2\nx\n1\n", exampleMenu + routeMenu + exampleMenu},
    {"EndOfInputAtMainMenu", exampleMap, "", exampleMenu},
    {"RouteScreensOnTheWorkedMap", workedMap(), "2\n1\n2\n0\n0\n",
     workedMenu + routeMenu + bestHpScreen() + routeMenu + "A -> C -> P" + noWay + "18\n" + pause + routeMenu +
         workedMenu},
    {"RouteScreensWithoutMap", std::nullopt, "2\n1\n2\n0\n0\n",
     openError + mainMenu("") + routeMenu + "最佳生命值路径结果如下：\n0\n" + pause + routeMenu + "A" + noWay + "0\n" +
         pause + routeMenu + mainMenu("")},
};

INSTANTIATE_TEST_SUITE_P(Menus, GameSession, ::testing::ValuesIn(menus),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test may share the fixture's name, because the parameterised suites are registered as
// Menus/GameSession and Play/GameSession. The transcript must equal the one for a missing map.
TEST(GameSession, FolderNamedLikeTheMapCannotBeOpened) {
    Scratch scratch;
    const auto folderForMap = [](const Scratch& folder) {
        std::filesystem::create_directory(folder.dir() / "map.txt");
    };
    const auto result =
        testing_support::expectTranscript(GAME_EXE, folderForMap, scratch, "0\n", openError + mainMenu(""));
    EXPECT_EQ(result.exitCode, 0);
}

// A move to P with 70 HP over a danger of 80 gives -10, so both the loss and the win appear. In "q
// 9 a d z a b" the checks run one after another: q and 9 fail the castle check, a the staying
// check, d the road check. From then on only the road check repeats, so Z and the second a are
// both refused for want of a road.
const GameCase games[] = {
    {"WorkedGameWins", workedMap(), "1\nb\nB\nD\nc\nP\n0\n",
     workedMenu + game + status(70, 5) + atB + "不可以停下不走！请重新输入：没有去往D城堡的路，请重新输入：" +
         status(50, 13) + atC + status(20, 23) + win(20, 23) + workedMenu},
    {"LossWithNegativeHp", workedMap(), "1\nc\na\n0\n",
     workedMenu + game + status(40, 8) + atC + status(-20, 8) + loss + pause + workedMenu},
    {"HpExactlyZeroLoses", workedMap(), "1\nc\nb\nc\n0\n",
     workedMenu + game + status(40, 8) + atC + status(20, 13) + atB + status(0, 21) + loss + pause + workedMenu},
    {"ReachingPWithoutHpLosesAndWins", workedMap(), "1\nb\np\n0\n",
     workedMenu + game + status(70, 5) + atB + status(-10, 15) + loss + win(-10, 15) + workedMenu},
    {"TwoLettersOnOneLine", workedMap(), "1\nbc\np\n0\n",
     workedMenu + game + status(70, 5) + atB + status(50, 13) + atC + status(20, 23) + win(20, 23) + workedMenu},
    {"EachTestJudgesOnlyItsOwnCondition", workedMap(), "1\nq 9 a d z a b\n",
     workedMenu + game +
         "没有该城堡，请重新输入：没有该城堡，请重新输入：不可以停下不走！请重新输入："
         "没有去往D城堡的路，请重新输入：没有去往Z城堡的路，请重新输入：没有去往A城堡的路，请重新输入：" +
         status(70, 5) + atB + workedMenu},
    {"EndOfInputInAGame", workedMap(), "1\nb\n", workedMenu + game + status(70, 5) + atB + workedMenu},
    {"EndOfInputAtAReRead", workedMap(), "1\nq", workedMenu + game + "没有该城堡，请重新输入：" + workedMenu},
    {"RoadToItselfIsListedButRefused", selfRoadMap, "1\na\np\n0\n",
     mainMenu("城堡A(0): [->城堡A 危险值: 5][->城堡P 危险值: 10]\n城堡P(0): [->城堡A 危险值: 10]\n") + cls +
         turn('A', "[->城堡A(0):  危险值: 5][->城堡P(0):  危险值: 10]") + "不可以停下不走！请重新输入：" +
         status(90, 0) + win(90, 0) +
         mainMenu("城堡A(0): [->城堡A 危险值: 5][->城堡P 危险值: 10]\n城堡P(0): [->城堡A 危险值: 10]\n")},
    {"TwoGamesInARow", workedMap(), "1\nc\na\n1\nb\nc\np\n0\n",
     workedMenu + game + status(40, 8) + atC + status(-20, 8) + loss + pause + workedMenu + game + status(70, 5) + atB +
         status(50, 13) + atC + status(20, 23) + win(20, 23) + workedMenu},
    {"TrappedWithoutMap", std::nullopt, "1\n0\n", openError + mainMenu("") + trapped + mainMenu("")},
    {"TrappedWhereAHasNoRoads", "3 1\nA 0\nB 1\nC 2\n1 2 5\n", "1\n0\n",
     mainMenu("城堡A(0): \n城堡B(1): [->城堡C 危险值: 5]\n城堡C(2): [->城堡B 危险值: 5]\n") + trapped +
         mainMenu("城堡A(0): \n城堡B(1): [->城堡C 危险值: 5]\n城堡C(2): [->城堡B 危险值: 5]\n")},
};

INSTANTIATE_TEST_SUITE_P(Play, GameSession, ::testing::ValuesIn(games),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
