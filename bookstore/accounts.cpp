#include "accounts.h"

#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>

#include "catalogue.h"
#include "files.h"
#include "input.h"
#include "terminal.h"

namespace {

const char* const accountFile = "ID.txt";
const std::string newAccountMarker = "选此项以新建账户";
const char* const defaultAccount = "超级管理员";

// An ID.txt that is there but could not be opened or read (no permission, a
// folder, a link loop, a read error) is never overwritten with the default
// account's empty slots.
bool listUnreadable = false;

using Slots = std::array<std::string, accountSlots>;

// ID.txt as read: its first five words as the program holds them (GBK;
// words it lacked as empty slots), and, for a list an editor wrote in UTF-8
// or UTF-16, the encoding and each word as written (in UTF-8), so that a name
// with a character GBK lacks is saved back exactly as it was.
struct AccountFile {
    Slots words;
    platform::Encoding encoding = platform::Encoding::gbk;
    Slots written;
};

// The list as ID.txt held it when this program last read or saved it;
// nothing while it has read none. Another bookstore in the same folder may
// have saved since: see saveAccounts.
std::optional<AccountFile> listOnFile;

// Every use of the shared stream starts from a fresh stream's state, whatever
// an earlier use left behind.
void openForReading(std::fstream& file, const char* name) {
    file.clear();
    file.copyfmt(std::fstream());
    file.open(name, std::ios::in | std::ios::binary);
}

// Five account names and the blanks between them fit in this many times
// over; a name longer than the longest makes the list unreadable. So a
// planted huge file or a FIFO that never ends is read in bounded memory.
constexpr std::size_t listReadLimit = std::size_t{128} << 10;
constexpr std::size_t longestName = std::size_t{16} << 10;

// At most listReadLimit + 1 bytes of ID.txt, opened in the shared stream;
// nothing when it could not be opened or read.
std::optional<std::string> readListBytes() {
    auto& file = catalogue.dataFile;
    openForReading(file, accountFile);
    if (!file.is_open()) return std::nullopt;
    std::string bytes(listReadLimit + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    const bool read = !file.bad();
    file.close();
    return read ? std::optional<std::string>(bytes) : std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first five words of the text, as formatted extraction reads them;
// missing words are empty. Nothing when one of them is too long to be a
// name, or runs past what was read.
std::optional<Slots> firstWords(const std::string& text, bool whole) {
    Slots words;
    std::size_t at = 0;
    for (auto& word : words) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        if (at - start > longestName || (at == text.size() && !whole)) return std::nullopt;
        word = text.substr(start, at - start);
    }
    return words;
}

// The first five words of ID.txt, in the encoding an editor wrote it in;
// missing words are empty. Nothing when the file could not be opened or read
// (a folder opens as a file in some C++ libraries, libc++ among them).
std::optional<AccountFile> readList() {
    if (platform::fileState(accountFile) != platform::FileState::readable) return std::nullopt;
    const std::optional<std::string> bytes = readListBytes();
    if (!bytes) return std::nullopt;
    AccountFile list;
    list.encoding = platform::encodingOf(*bytes);
    const std::optional<Slots> words =
        firstWords(platform::asUtf8(*bytes, list.encoding), bytes->size() <= listReadLimit);
    if (!words) return std::nullopt;
    list.words = *words;
    if (list.encoding != platform::Encoding::gbk) {
        list.written = *words;
        for (auto& word : list.words) word = platform::gbkFromUtf8(word);
    }
    return list;
}

// The words read fill the slots; missing words leave a slot as it was.
void fillSlots(const Slots& words) {
    for (int slot = 0; slot < accountSlots && !words[slot].empty(); ++slot) catalogue.AccountList[slot] = words[slot];
}

void listAccounts() {
    for (int slot = 1; slot <= accountSlots; ++slot)
        std::cout << slot << "\t" << catalogue.AccountList[slot - 1] << std::endl;
}

// A choice that names no account ends the program with no clean-up; a
// plain status rather than an abort, so a typo does not read as a crash.
[[noreturn]] void refuseLogin() {
    platform::endPromptLine();
    std::cerr << "该账户不存在！程序将退出。" << std::endl;
    std::cout.flush();
    platform::holdOwnWindow();
    std::_Exit(3);
}

void createAccount() {
    std::cout << "请输入新账户的ID：";
    catalogue.currentUser = readWord();
    catalogue.AccountList[accountSlots - 1] = catalogue.currentUser;
    catalogue.loginSlot = accountSlots;
    saveAccounts();
    std::cout << "新建账户成功并已写入账户列表！您现在拥有所有权限。" << std::endl;
}

void useDefaultAccount() {
    std::cerr << "未检测到预置账户列表文件ID.txt，请查看源代码末端的注释，现已使用默认测试账户登录。" << std::endl;
    catalogue.currentUser = defaultAccount;
    catalogue.loginSlot.reset();
}

}  // namespace

void login() {
    listOnFile = readList();
    listUnreadable = !listOnFile && platform::fileState(accountFile) != platform::FileState::missing;
    if (!listOnFile) {
        useDefaultAccount();
        return;
    }
    fillSlots(listOnFile->words);
    listAccounts();
    std::cout << "请选择要登录的账户：";
    int choice = 0;
    if (!(std::cin >> choice)) refuseLogin();
    if (choice == accountSlots && catalogue.AccountList[accountSlots - 1] == newAccountMarker) {
        createAccount();
    } else if (choice >= 1 && choice <= accountSlots) {
        catalogue.currentUser = catalogue.AccountList[choice - 1];
        catalogue.loginSlot = choice;
    } else {
        refuseLogin();
    }
    std::cout << "-----------------------------------------------" << std::endl;
}

namespace {

// Ends the program after a failed save, once the lock is released, so that
// another clerk is not held back while this one reads the message.
[[noreturn]] void failSave(const char* why) {
    platform::endPromptLine();
    std::cerr << why << std::endl;
    platform::holdOwnWindow();
    std::exit(1);
}

const char* const unsaved = "未检测到账户列表文件ID.txt！保存失败。";

std::string listText(const Slots& slots) {
    std::ostringstream list;
    for (const auto& slot : slots) list << slot << std::endl;
    return list.str();
}

// The slots as a list in the encoding of basis, the list they were merged
// into: a slot that still holds basis's word is written as it was there.
AccountFile inEncodingOf(const Slots& slots, const AccountFile& basis) {
    AccountFile list{slots, basis.encoding, {}};
    if (basis.encoding == platform::Encoding::gbk) return list;
    for (int slot = 0; slot < accountSlots; ++slot)
        list.written[slot] =
            slots[slot] == basis.words[slot] ? basis.written[slot] : platform::utf8FromGbk(slots[slot]);
    return list;
}

// The default account has no slot: its save makes ID.txt where there is none
// and leaves one that appeared at any moment of the save as it is.
const char* createEmptyList() {
    std::string cause;
    if (platform::fileState(accountFile) == platform::FileState::missing &&
        !platform::createFile(accountFile, listText(catalogue.AccountList), cause) &&
        platform::fileState(accountFile) == platform::FileState::missing)
        return unsaved;
    return nullptr;
}

// The list as a later read of it will find it: an empty slot is an empty
// line, which the read skips, so the words after it move up a slot.
AccountFile asReadBack(const AccountFile& saved) {
    AccountFile list{{}, saved.encoding, {}};
    for (int slot = 0, at = 0; slot < accountSlots; ++slot) {
        if (saved.words[slot].empty()) continue;
        list.words[at] = saved.words[slot];
        list.written[at++] = saved.written[slot];
    }
    return list;
}

// What to save when another bookstore saved ID.txt since this one read it:
// the list as it is now, with this program's one changed slot (the one it is
// logged in to) applied, as long as the other left that slot as it was.
// Gives the reason when nothing may be saved.
const char* mergeWith(const Slots& now, Slots& merged) {
    merged = catalogue.AccountList;
    if (now == listOnFile->words) return nullptr;
    merged = now;
    if (const auto slot = catalogue.loginSlot) {
        const int changed = *slot - 1;
        if (now[changed] != listOnFile->words[changed]) return "账户列表ID.txt已被另一程序更改，本次更改未保存。";
        merged[changed] = catalogue.AccountList[changed];
    }
    return nullptr;
}

void sayWaiting() {
    platform::endPromptLine();
    std::cerr << "账户列表ID.txt正由另一程序保存，正在等待其完成。" << std::endl;
}

// The save itself, under the lock on ID.txt; the reason it failed, or none.
const char* saveUnderLock() {
    if (listUnreadable) return unsaved;
    const platform::FileLock lock(accountFile, sayWaiting);
    if (!lock.allowsSave()) return unsaved;
    if (!listOnFile) return createEmptyList();
    // A list that can no longer be read is never overwritten; one that is
    // gone is made again, in the encoding it had.
    const std::optional<AccountFile> now = readList();
    if (!now && platform::fileState(accountFile) != platform::FileState::missing) return unsaved;
    Slots merged;
    if (const char* refusal = mergeWith(now ? now->words : listOnFile->words, merged)) return refusal;
    const AccountFile saved = inEncodingOf(merged, now ? *now : *listOnFile);
    const bool gbk = saved.encoding == platform::Encoding::gbk;
    std::string cause;
    if (!platform::replaceFile(accountFile, listText(gbk ? saved.words : saved.written), cause, saved.encoding))
        return unsaved;
    catalogue.AccountList = merged;
    listOnFile = asReadBack(saved);
    return nullptr;
}

}  // namespace

void saveAccounts() {
    if (const char* failure = saveUnderLock()) failSave(failure);
}

void changeAccountId() {
    std::cout << "输入目标ID：";
    catalogue.currentUser = readWord();
    if (catalogue.loginSlot) catalogue.AccountList[*catalogue.loginSlot - 1] = catalogue.currentUser;
    saveAccounts();
    std::cout << "更改成功！当前ID为" << catalogue.currentUser << std::endl;
}
