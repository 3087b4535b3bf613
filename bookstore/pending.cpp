#include "operations.h"

// Stock screens still to come; the menu already dispatches to them.
void listBooks() {}
void listPeriodicals() {}
void exportStock() {}
void addBook() {}
void addPeriodical() {}
void editBook() {}
void editPeriodical() {}
void findAndDelete() {}
void restockTitles() {}
void sellTitles() {}
void salesReport() {}
