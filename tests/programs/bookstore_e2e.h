// Expected screens of the bookstore, shared by its end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "run_program.h"

namespace bookstore_screens {

using testing_support::expectSameText;
using testing_support::onErr;

inline const std::string hyphens47 = "-----------------------------------------------\n";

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
    for (size_t i = 0; i < 5; ++i) text += std::to_string(i + 1) + "\t" + (i < slots.size() ? slots[i] : "") + "\n";
    return text + "请选择要登录的账户：";
}

inline const std::string admin = "超级管理员";  // the default account's name
inline const std::string marker = "选此项以新建账户";
// The sample account list as ID.txt holds it, and as the login shows it.
inline const std::string sampleAccounts = "a\nb\nc\nd\n" + marker + "\n";
inline const std::string sampleList = accountList({"a", "b", "c", "d", marker});
// A failure's reason: what the save or read was doing, then the system's
// words.
inline std::string during(const std::string& step, const std::string& why) { return step + "：" + why; }
// The account list could not be saved, and why (error lines).
inline std::string unsaved(const std::string& reason) {
    return onErr("未检测到账户列表文件ID.txt！保存失败。\n原因：" + reason + "。\n");
}
// The reason where the list was there but could not be read, and why not.
inline std::string unreadableList(const std::string& why) { return "ID.txt无法读取（" + why + "），不会覆盖它"; }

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

// The default account's main menu, which most screens return to.
inline const std::string M = menu(admin);

inline std::string welcome(const std::string& user) {
    return user + "，欢迎您登陆管理系统！所有权限已开启。\n" + menu(user);
}

inline const std::string missingAccounts =
    "未检测到预置账户列表文件ID.txt，请查看源代码末端的注释，现已使用默认测试账户登录。\n";
// The same as an error line, as a screen marks it.
inline const std::string missing = onErr(missingAccounts);
// The same for a list that is there but cannot be read, with why not.
inline std::string unreadableAtLogin(const std::string& why) {
    return onErr(missingAccounts + "原因：ID.txt无法读取（" + why + "）。\n");
}
inline const std::string refused = "该账户不存在！程序将退出。\n";
inline const std::string invalidValue = "非法值，请重新输入。\n";
inline const std::string invalid = onErr(invalidValue);  // as an error line

// Where a padded field gets its spaces: after the text on the console once a
// table has added the left flag; before it in the export files, before the
// first table, and for good once the sales screen has set internal.
enum class Fill { after, before };

inline std::string field(const std::string& text, size_t width, Fill fill) {
    if (text.size() >= width) return text;  // widths count GBK bytes
    const std::string spaces(width - text.size(), ' ');
    return fill == Fill::after ? text + spaces : spaces + text;
}

// A title as the tables show it; price and stock as the stream writes them.
struct Title {
    std::string isbn, title, extra, price, stock;
};

inline std::string titleRow(const Title& t, Fill fill = Fill::after) {
    return t.isbn + "\t" + field(t.title, 25, fill) + field(t.extra, 20, fill) + field(t.price, 15, fill) +
           field(t.stock, 15, fill) + "\n";
}

inline const std::vector<Title> seedBooks = {
    {"9787302257646", "程序设计基础", "张三", "25", "190"},
    {"9787302219972", "单片机技术及应用", "李四", "32", "182"},
};
inline const std::vector<Title> seedPeriodicals = {
    {"9787302257611", "电脑爱好者", "北京大学出版社", "32", "200"},
    {"9787302257622", "无线电年刊", "松涛山房出版社", "35", "190"},
};

// The seed titles with one field changed.
inline std::vector<Title> seedBooksWith(size_t index, std::string Title::*member, const std::string& value) {
    auto books = seedBooks;
    books[index].*member = value;
    return books;
}

inline std::string stockTable(const std::string& titleLine, const std::string& name, const std::string& extra,
                              const std::vector<Title>& rows, Fill fill) {
    std::string text = titleLine + "\n序号\tISBN\t\t" + field(name, 25, fill) + field(extra, 20, fill) +
                       field("价格", 15, fill) + field("库存", 15, fill) + "\n";
    for (size_t i = 0; i < rows.size(); ++i) text += std::to_string(i + 1) + "\t" + titleRow(rows[i], fill);
    return text + "\n";
}

inline std::string bookTable(const std::vector<Title>& rows, Fill fill = Fill::after) {
    return stockTable("———————— 书籍类 ————————", "书名", "作者", rows, fill);
}

inline std::string periodicalTable(const std::vector<Title>& rows, Fill fill = Fill::after) {
    return stockTable("———————— 期刊类 ————————", "期刊名", "出版社", rows, fill);
}

// The export files: no number column, every field right-adjusted.
inline std::string exportFile(const std::string& name, const std::string& extra, size_t priceWidth,
                              const std::vector<Title>& rows) {
    const Fill r = Fill::before;
    std::string text = "ISBN\t\t" + field(name, 25, r) + field(extra, 20, r) + field("价格", priceWidth, r) +
                       field("库存", 15, r) + "\n";
    for (const auto& row : rows) text += titleRow(row, r);
    return text;
}

inline std::string bookFile(const std::vector<Title>& rows) { return exportFile("书名", "作者", 15, rows); }

inline std::string periodicalFile(const std::vector<Title>& rows) { return exportFile("期刊名", "出版社", 20, rows); }

// The four lines that open a kind menu or the restocking and selling screens.
inline std::string kindHeader(const std::string& heading, Fill fill) {
    std::string text = heading + "\n";  // wider than its field of 20
    for (const char* option : {"1.书籍类", "2.期刊类", "0.退出该操作"}) text += field(option, 20, fill) + "\n";
    return text;
}

// The screens of the stock operations.
inline const std::string hyphens42 = std::string(42, '-') + "\n";

inline const std::string exported = "已成功输出为'书籍.txt'与'期刊.txt'\n";

inline std::string addHead(Fill fill) { return kindHeader(">>>>>>>>>>增加书刊<<<<<<<<<<", fill); }
inline const std::string addPrompt = "要对哪类进行增加操作（输入0返回主菜单）:";
inline std::string editHead(Fill fill) { return kindHeader(">>>>>>>>>>修改书刊信息<<<<<<<<<<", fill); }
inline const std::string editPrompt = "要对哪类进行修改操作（输入0返回主菜单）:";
inline std::string restockHead(Fill fill) { return kindHeader(">>>>>>>>>>入库书刊<<<<<<<<<<", fill); }
inline const std::string restockPrompt = "要对哪类进行入库操作（输入0返回主菜单）:";
inline std::string sellHead(Fill fill) { return kindHeader(">>>>>>>>>>销售书刊<<<<<<<<<<", fill); }
inline const std::string sellPrompt = "要对哪类进行销售操作（输入0返回主菜单）:";

inline std::string addedBook(int count) {
    return hyphens42 + "正在添加新的书籍信息，当前已有书籍数目:" + std::to_string(count) +
           "\n输入ISBN号：请输入书名：请输入库存：请输入价格：请输入作者名：添加成功！\n";
}

inline std::string sold(const std::string& stock, const std::string& amount) {
    return "销售成功！目前库存为：" + stock + "\n销售额为：" + amount + "\n";
}

// The export's failure line names the system's reason.
inline const std::string noFolder = "No such file or directory", diskFull = "No space left on device";
inline std::string cannotWrite(const std::string& file, const std::string& cause = during("打开该文件", noFolder)) {
    return "无法写入文件'" + file + "'（" + cause + "），导出失败。\n";
}

// Runs the bookstore in the folder setUp lays out and checks its streams
// against the marked screen (see expectTranscript).
inline testing_support::RunResult expectBookstore(const std::function<void(const testing_support::Scratch&)>& setUp,
                                                  const testing_support::Scratch& scratch, const std::string& input,
                                                  const std::string& marked,
                                                  const testing_support::RunOptions& options = {}) {
    return testing_support::expectTranscript(BOOKSTORE_EXE, setUp, scratch, input, marked, options);
}

inline testing_support::RunResult runBookstore(const testing_support::Scratch& scratch, const std::string& input,
                                               const testing_support::RunOptions& options = {}) {
    return testing_support::runProgram(BOOKSTORE_EXE, scratch, input, options);
}

}  // namespace bookstore_screens
