// The stock operations the main menu dispatches; each prints its own screen.
// None fails as a whole: a wrong title number, a shortage, a search that finds
// nothing or a file that cannot be written is reported on the error stream,
// and the operation goes back to its menu. Any read may end the program at
// the end of input (input.h).
#pragma once

void listBooks();
void listPeriodicals();
// Replaces 书籍.txt and 期刊.txt as a whole; a file that cannot be written is
// reported with the system's reason, and the confirmation is then left out.
void exportStock();
void addBook();
void addPeriodical();
void editBook();
void editPeriodical();
void findAndDelete();
void restockTitles();
void sellTitles();
// The running total; on Y, 销售额.txt replaced as a whole (a failure is
// reported with the system's reason).
void salesReport();
