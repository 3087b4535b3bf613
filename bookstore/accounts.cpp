#include "accounts.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "catalogue.h"
#include "files.h"
#include "input.h"

namespace {

const char* const accountFile = "ID.txt";
const std::string newAccountMarker = "选此项以新建账户";
const char* const defaultAccount = "超级管理员";

// An ID.txt that is there but could not be opened or read (no permission, a
// folder, a link loop, a read error) is never overwritten with the default
// account's empty slots.
bool listUnreadable = false;

// Every use of the shared stream starts from a fresh stream's state, whatever
// an earlier use left behind.
void openForReading(std::fstream& file, const char* name) {
    file.clear();
    file.copyfmt(std::fstream());
    file.open(name, std::ios::in);
}

// The first five words of the file fill the slots; missing words leave a slot
// as it was. False when the file could not be read.
bool readAccountList() {
    auto& file = catalogue.dataFile;
    std::string word;
    for (auto& slot : catalogue.AccountList) {
        if (!(file >> word)) break;
        slot = word;
    }
    const bool read = !file.bad();
    file.close();
    return read;
}

void listAccounts() {
    for (int slot = 1; slot <= accountSlots; ++slot)
        std::cout << slot << "\t" << catalogue.AccountList[slot - 1] << std::endl;
}

// A choice that names no account ends the program with no clean-up; a
// plain status rather than an abort, so a typo does not read as a crash.
[[noreturn]] void refuseLogin() {
    std::cerr << "该账户不存在！程序将退出。" << std::endl;
    std::cout.flush();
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
    openForReading(catalogue.dataFile, accountFile);
    const bool listed = catalogue.dataFile.is_open() && readAccountList();
    listUnreadable = !listed && platform::fileState(accountFile) != platform::FileState::missing;
    if (!listed) {
        useDefaultAccount();
        return;
    }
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

void saveAccounts() {
    std::ostringstream list;
    for (const auto& slot : catalogue.AccountList) list << slot << std::endl;
    std::string cause;
    if (listUnreadable || !platform::replaceFile(accountFile, list.str(), cause)) {
        std::cerr << "未检测到账户列表文件ID.txt！保存失败。" << std::endl;
        std::exit(1);
    }
}

void changeAccountId() {
    std::cout << "输入目标ID：";
    catalogue.currentUser = readWord();
    if (catalogue.loginSlot) catalogue.AccountList[*catalogue.loginSlot - 1] = catalogue.currentUser;
    saveAccounts();
    std::cout << "更改成功！当前ID为" << catalogue.currentUser << std::endl;
}
