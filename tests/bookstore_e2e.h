// Expected screens of the bookstore, shared by its end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

namespace bookstore_screens {

inline const std::string hyphens47 = "-----------------------------------------------\n";

// Stops after the heading of the account list; accountList() supplies the rows that belong under
// it.
inline std::string banner() {
    return "===============================\n"
           "欢迎使用墨香阁典籍出纳登记总台\n"
           "===============================\n"
           "墨香阁书店库存管理程序，控制台版本\n" +
           hyphens47 + "预置账户列表：\n";
}

// The account list as the login shows it, with its prompt.
inline std::string accountList(const std::vector<std::string>& slots) {
    std::string text;
    // Gives five rows whatever the size of slots: {"a", "b"} fills rows 1 and 2 and leaves 3 to 5
    // as number and tab, while a sixth entry is dropped.
    for (size_t i = 0; i < 5; ++i) text += std::to_string(i + 1) + "\t" + (i < slots.size() ? slots[i] : "") + "\n";
    return text + "请选择要登录的账户：";
}

// Ends at the prompt without a line end, so the next expected text is appended directly.
inline std::string menu(const std::string& user) {
    return "————————————————\n"
           "当前用户：" +
           user +
           "\n"
           "1.查看当前库存\n2.增加书刊信息\n3.修改书刊信息\n4.删除书刊信息\n5.增加书刊库存\n"
           "6.书刊销售系统\n7.当前财务统计\n8.更改管理员ID\n9.切换登录账户\n"
           "10.将库存信息输出至文件\n0.退出书店系统\n"
           "————————————————\n"
           "请输入操作序号：";
}

// Already contains the menu; appending menu() as well would expect it twice.
inline std::string welcome(const std::string& user) {
    return user + "，欢迎您登陆管理系统！所有权限已开启。\n" + menu(user);
}

inline const std::string missingAccounts =
    "未检测到预置账户列表文件ID.txt，请查看源代码末端的注释，现已使用默认测试账户登录。\n";
inline const std::string refused = "该账户不存在！程序将退出。\n";
inline const std::string invalidValue = "非法值，请重新输入。\n";
inline const std::string sampleAccounts = "a\nb\nc\nd\n选此项以新建账户\n";

// BOOKSTORE_EXE must be defined wherever this header is included, even if the function is never
// called there.
inline testing_support::RunResult runBookstore(const testing_support::Scratch& scratch, const std::string& input) {
    return testing_support::runProgram(BOOKSTORE_EXE, scratch, input);
}

}  // namespace bookstore_screens
