#include "store.h"
#include "terminal.h"

int main() {
    platform::init();
    enterStore();
    return 0;
}

/*
 * ID.txt, the account list, lives in the working folder and is read at every
 * login. It is a GBK text of five lines, one account ID per line (an ID is a
 * single word without blanks). Line 5 may hold the marker
 *
 *     选此项以新建账户
 *
 * instead of an ID: choosing account 5 then asks for a new ID, logs it in and
 * writes it into line 5. Without ID.txt the program logs in the default
 * account 超级管理员; changing its ID (menu item 8) creates the file.
 */
