/*
 * Runs a session as nested loops: enterStore repeats banner, login and main menu, storeMenu
 * dispatches one item at a time, and kindMenu asks for books or periodicals within an item.
 * Control comes back up by returning, and the MenuExit value tells enterStore whether another
 * login follows. The user's name is read from the shared catalogue whenever the menu is shown, so
 * a changed ID appears the next time.
 */
#include "store.h"

#include <iomanip>
#include <iostream>

#include "accounts.h"
#include "catalogue.h"
#include "input.h"
#include "operations.h"
#include "terminal.h"

namespace {

const char* const emDashRule = "————————————————";

void showMenu() {
    // The width adds no padding, as the rule is already longer than 20 bytes.
    std::cout << std::setw(20) << emDashRule << std::endl;
    std::cout << "当前用户：" << catalogue.currentUser << std::endl;
    for (const char* item :
         {"1.查看当前库存", "2.增加书刊信息", "3.修改书刊信息", "4.删除书刊信息", "5.增加书刊库存", "6.书刊销售系统",
          "7.当前财务统计", "8.更改管理员ID", "9.切换登录账户", "10.将库存信息输出至文件", "0.退出书店系统"})
        std::cout << item << std::endl;
    std::cout << std::setw(20) << emDashRule << std::endl;
}

}  // namespace

void kindMenu(const char* heading, const char* prompt, const std::function<void()>& onBooks,
              const std::function<void()>& onPeriodicals) {
    // setw holds for a single output, so it is set again for each line.
    for (const char* line : {heading, "1.书籍类", "2.期刊类", "0.退出该操作"})
        std::cout << std::setw(20) << line << std::endl;
    for (;;) {
        std::cout << prompt;
        // Input without a number becomes -1 and is reported as invalid; a fallback of 0 would
        // leave the menu instead.
        switch (readInt().value_or(-1)) {
        case 0: return;
        case 1: onBooks(); break;
        case 2: onPeriodicals(); break;
        default: reportInvalidValue();
        }
    }
}

// The last line is a heading with nothing under it here; enterStore calls login directly
// afterwards.
void showBanner() {
    const char* const rule = "===============================";
    std::cout << rule << std::endl;
    std::cout << std::setw(30) << "欢迎使用墨香阁典籍出纳登记总台" << std::endl;
    std::cout << rule << std::endl;
    std::cout << "墨香阁书店库存管理程序，控制台版本" << std::endl;
    std::cout << "-----------------------------------------------" << std::endl;
    std::cout << "预置账户列表：" << std::endl;
}

// Greets once per login, then shows the whole menu again after every item, including an invalid
// one. login has to run first, since the greeting uses the current user.
MenuExit storeMenu() {
    std::cout << catalogue.currentUser << "，欢迎您登陆管理系统！所有权限已开启。" << std::endl;
    for (;;) {
        showMenu();
        std::cout << "请输入操作序号：";
        switch (readInt().value_or(-1)) {
        case 0: return MenuExit::quit;
        case 1:
            listBooks();
            listPeriodicals();
            break;
        case 2:
            // Stays in kindMenu until 0 is entered there, so several titles can be added before
            // the main menu returns.
            kindMenu(">>>>>>>>>>增加书刊<<<<<<<<<<", "要对哪类进行增加操作（输入0返回主菜单）:", addBook,
                     addPeriodical);
            break;
        case 3:
            kindMenu(">>>>>>>>>>修改书刊信息<<<<<<<<<<", "要对哪类进行修改操作（输入0返回主菜单）:", editBook,
                     editPeriodical);
            break;
        case 4: findAndDelete(); break;
        case 5: restockTitles(); break;
        case 6: sellTitles(); break;
        case 7: salesReport(); break;
        case 8: changeAccountId(); break;
        // Clears the screen before returning, so the next round's banner starts on an empty one.
        case 9: platform::clearScreen(); return MenuExit::switchAccount;
        case 10: exportStock(); break;
        default: reportInvalidValue();
        }
    }
}

void enterStore() {
    // The test comes last because the first login is unconditional; MenuExit::quit ends the loop.
    do {
        showBanner();
        login();
    } while (storeMenu() == MenuExit::switchAccount);
}
