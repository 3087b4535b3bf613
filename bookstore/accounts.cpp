#include "accounts.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "exports.h"
#include "files.h"
#include "input.h"
#include "terminal.h"

namespace {

const char* const accountFile = "ID.txt";
const std::string newAccountMarker = "选此项以新建账户";
const char* const defaultAccount = "超级管理员";

// The longest name the list reader takes, in GBK bytes as the program holds
// it. ID.txt is read to listReadLimit bytes: five such names in the widest
// encoding a list is saved in (UTF-16 takes a GBK byte to two), with the
// blanks between them, fit in it. So a planted huge file or a FIFO that
// never ends is read in bounded memory.
constexpr std::size_t longestName = std::size_t{16} << 10;
constexpr std::size_t listReadLimit = std::size_t{256} << 10;

// ID.txt as read, or why it could not be read: unreadable is empty where
// it is missing.
struct ListRead {
    std::optional<AccountFile> list;
    std::string unreadable;
};

// The list in bytes, as a read of at most listReadLimit + 1 of them finds
// it: nothing where a name is too long, or runs into the end of a read that
// was cut short (a word put after the cut stands for the rest of the file).
std::optional<AccountFile> readFrom(std::string_view bytes) {
    AccountFile list;
    list.encoding = platform::encodingOf(bytes);
    const bool whole = bytes.size() <= listReadLimit;
    // Of a list cut short, how its last line ends is not known: as a new list's.
    list.ends = platform::lineEndsOf(bytes.substr(0, listReadLimit), list.encoding);
    list.ends.afterLast = list.ends.afterLast || !whole;
    const std::string text =
        whole ? std::string(bytes)
              : std::string(bytes.substr(0, listReadLimit)) + platform::encodedAs("x", list.encoding);
    const std::vector<std::string> words = platform::wordsOf(text, list.encoding, accountSlots + 1);
    if (!whole && words.size() <= accountSlots) return std::nullopt;
    for (std::size_t slot = 0; slot < words.size() && slot < accountSlots; ++slot) {
        list.written[slot] = words[slot];
        list.words[slot] = platform::gbkFrom(words[slot], list.encoding);
        if (list.words[slot].size() > longestName) return std::nullopt;
    }
    return list;
}

// The list in a file as read: unreadable, with the reason, also where a
// name is too long.
ListRead listIn(const platform::FileRead& file) {
    if (!file.status) return {std::nullopt, file.status.reason};
    ListRead read{readFrom(file.bytes), ""};
    if (!read.list) read.unreadable = "有超过" + std::to_string(longestName) + "字节的名字";
    return read;
}

// ID.txt's list, at most listReadLimit + 1 of its bytes read in one go, so
// that a FIFO that never ends, or a list gone between a look and the read,
// is told as such.
ListRead readList() { return listIn(platform::readFile(accountFile, listReadLimit + 1)); }

// The words read fill the slots; missing words leave a slot as it was.
void fillSlots(const AccountSlots& words) {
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

// The list as a file holds it: one slot a line, in its encoding, its lines
// ended as they were.
std::string listBytes(const AccountFile& list) {
    return platform::fileOfLines({list.written.begin(), list.written.end()}, list.encoding, list.ends);
}

// The slots as a list in the encoding of basis, the list they were merged
// into: a slot that still holds basis's word keeps the bytes it had there.
AccountFile inEncodingOf(const AccountSlots& slots, const AccountFile& basis) {
    AccountFile list{slots, basis.encoding, {}, basis.ends};
    for (int slot = 0; slot < accountSlots; ++slot)
        list.written[slot] = slots[slot] == basis.words[slot] ? basis.written[slot]
                                                              : platform::encodedFromGbk(slots[slot], basis.encoding);
    return list;
}

// The names in the slots, in order, the empty ones left out, as a read
// finds them.
std::vector<std::string> namesIn(const AccountSlots& slots) {
    std::vector<std::string> names;
    for (const auto& name : slots)
        if (!name.empty()) names.push_back(name);
    return names;
}

// Whether the list in bytes reads back as the slots: a name saved in one
// encoding could make the whole list read as another.
bool readsBackAs(const std::optional<AccountFile>& readBack, const AccountSlots& slots) {
    return readBack && namesIn(readBack->words) == namesIn(slots);
}

// Whether the list, with id in slot, would read back as typed.
bool keptInList(std::optional<int> slot, const std::string& id) {
    if (!catalogue.listOnFile || !slot) return true;  // no name of the user's is saved
    AccountSlots slots = catalogue.AccountList;
    slots[*slot - 1] = id;
    return readsBackAs(readFrom(listBytes(inEncodingOf(slots, *catalogue.listOnFile))), slots);
}

// A new ID for slot as typed; one longer than the list reader takes, or one
// the list would read back otherwise, is refused, and asked for again,
// before anything is saved.
std::string askAccountId(const char* prompt, std::optional<int> slot) {
    for (;;) {
        std::cout << prompt;
        std::string id = readWord();
        if (id.size() > longestName)
            std::cerr << "ID过长（最多" << longestName << "字节），请重新输入。" << std::endl;
        else if (!keptInList(slot, id))
            std::cerr << "该ID存入ID.txt后无法按原样读回，请重新输入。" << std::endl;
        else
            return id;
    }
}

void createAccount() {
    catalogue.currentUser = askAccountId("请输入新账户的ID：", accountSlots);
    catalogue.AccountList[accountSlots - 1] = catalogue.currentUser;
    catalogue.loginSlot = accountSlots;
    const platform::EndingHeld untilTold;  // Ctrl-C in the middle of the save ends the program once it is told
    saveAccounts();
    std::cout << "新建账户成功并已写入账户列表！您现在拥有所有权限。" << std::endl;
}

// A list that is there but cannot be read says why beside the design's words.
void useDefaultAccount() {
    std::cerr << "未检测到预置账户列表文件ID.txt，请查看源代码末端的注释，现已使用默认测试账户登录。" << std::endl;
    if (!catalogue.unreadableAtLogin.empty())
        std::cerr << "原因：ID.txt无法读取（" << catalogue.unreadableAtLogin << "）。" << std::endl;
    catalogue.currentUser = defaultAccount;
    catalogue.loginSlot.reset();
}

}  // namespace

void login() {
    ListRead read = readList();
    catalogue.listOnFile = std::move(read.list);
    catalogue.unreadableAtLogin = std::move(read.unreadable);
    if (!catalogue.listOnFile) {
        useDefaultAccount();
        return;
    }
    fillSlots(catalogue.listOnFile->words);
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

// Why a save failed: the line that says so and the reason on a line of its
// own beneath it (none where the line is the reason).
struct Failure {
    const char* line;
    std::string reason;
};

// Ends the program after a failed save, once the lock is released, so that
// another clerk is not held back while this one reads the message.
[[noreturn]] void failSave(const Failure& failure) {
    platform::endPromptLine();
    std::cerr << failure.line << std::endl;
    if (!failure.reason.empty()) std::cerr << "原因：" << failure.reason << "。" << std::endl;
    platform::holdOwnWindow();
    std::exit(1);
}

Failure unsaved(std::string reason) { return {"未检测到账户列表文件ID.txt！保存失败。", std::move(reason)}; }

// A list that is there but cannot be read is never overwritten.
Failure unreadable(const std::string& reason) { return unsaved("ID.txt无法读取（" + reason + "），不会覆盖它"); }

// What to save when another bookstore saved ID.txt since this one read it:
// the list as it is now, with this program's one changed slot (the one it is
// logged in to) applied, as long as the other left that slot as it was.
// Gives the reason when nothing may be saved.
std::optional<Failure> mergeWith(const AccountSlots& now, AccountSlots& merged) {
    merged = catalogue.AccountList;
    if (now == catalogue.listOnFile->words) return std::nullopt;
    merged = now;
    if (const auto slot = catalogue.loginSlot) {
        const int changed = *slot - 1;
        if (now[changed] != catalogue.listOnFile->words[changed])
            return Failure{"账户列表ID.txt已被另一程序更改，本次更改未保存。", ""};
        merged[changed] = catalogue.AccountList[changed];
    }
    return std::nullopt;
}

// A wait for another program: its lock on the list, or a FIFO that no
// program reads yet.
void sayWaiting() {
    platform::endPromptLine();
    std::cerr << "账户列表ID.txt正被另一程序占用，正在等待。" << std::endl;
}

// One save of the account list: the bytes to save, given ID.txt as it is
// now under its lock, and what came of it.
struct ListSave {
    AccountSlots merged;
    std::optional<AccountFile> saved;  // the list as saved
    std::optional<Failure> refusal;    // why nothing may be saved

    std::optional<std::string> operator()(const platform::FileRead& file);
    std::optional<std::string> refuse(Failure failure) {
        refusal = std::move(failure);
        return std::nullopt;
    }
};

// The default account has no slot: its save makes ID.txt where there is none
// and leaves one that appeared at any moment of the save as it is. Otherwise
// a list that can no longer be read is never overwritten; one that is gone is
// made again, in the encoding it had; and never a list that the next read
// could not read.
std::optional<std::string> ListSave::operator()(const platform::FileRead& file) {
    refusal.reset();
    if (!catalogue.listOnFile) {
        if (file.status.kind != platform::Status::Kind::missing) return std::nullopt;
        return listBytes({catalogue.AccountList, platform::Encoding::gbk, catalogue.AccountList, {}});
    }
    const ListRead now = listIn(file);
    if (file.status.kind != platform::Status::Kind::missing && !now.list) return refuse(unreadable(now.unreadable));
    if (auto refusal = mergeWith(now.list ? now.list->words : catalogue.listOnFile->words, merged))
        return refuse(std::move(*refusal));
    const std::string bytes = listBytes(inEncodingOf(merged, now.list ? *now.list : *catalogue.listOnFile));
    saved = readFrom(bytes);
    if (!saved) return refuse(unsaved("列表将长得无法读回"));
    if (!readsBackAs(saved, merged)) return refuse(unsaved("列表将无法按原样读回"));
    return bytes;
}

// The save itself, under the lock on ID.txt; why it failed, or nothing.
std::optional<Failure> saveUnderLock() {
    if (!catalogue.unreadableAtLogin.empty()) return unreadable(catalogue.unreadableAtLogin);
    ListSave save;
    const platform::Status status = platform::updateFile(accountFile, listReadLimit + 1, std::ref(save), sayWaiting);
    if (save.refusal) return save.refusal;
    if (!status) return unsaved(status.reason);
    sayIfUnconfirmed(accountFile, status);
    if (save.saved) {
        catalogue.AccountList = save.merged;
        catalogue.listOnFile = save.saved;
    }
    return std::nullopt;
}

}  // namespace

void saveAccounts() {
    if (const auto failure = saveUnderLock()) failSave(*failure);
}

void changeAccountId() {
    catalogue.currentUser = askAccountId("输入目标ID：", catalogue.loginSlot);
    if (catalogue.loginSlot) catalogue.AccountList[*catalogue.loginSlot - 1] = catalogue.currentUser;
    const platform::EndingHeld untilTold;  // Ctrl-C in the middle of the save ends the program once it is told
    saveAccounts();
    std::cout << "更改成功！当前ID为" << catalogue.currentUser << std::endl;
}
