// The stock operations the main menu dispatches; each prints its own screen.
#pragma once

void listBooks();
void listPeriodicals();
void exportStock();
void addBook();
void addPeriodical();
void editBook();
void editPeriodical();
void findAndDelete();
void restockTitles();
void sellTitles();
void salesReport();
