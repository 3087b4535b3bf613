// The running sales total and its export to 销售额.txt.
#include <iomanip>
#include <iostream>
#include <sstream>

#include "catalogue.h"
#include "exports.h"
#include "files.h"
#include "input.h"
#include "operations.h"

namespace {

const char* const rule = "------------------------------------------";
const char* const salesFile = "销售额.txt";

bool exportSales() {
    std::ostringstream file;
    file << "总销售额：" << catalogue.salesTotal << std::endl;
    return saveExport(salesFile, file.str());
}

}  // namespace

void salesReport() {
    if (!catalogue.salesRecorded) {
        std::cerr << "无任何销售记录！" << std::endl;
        return;
    }
    std::cout << rule << std::endl;
    // Internal stays set on the console for the rest of the run.
    std::cout << std::setw(25);
    std::cout.setf(std::ios::internal, std::ios::adjustfield);
    std::cout << "销售统计" << std::endl;
    std::cout << "总销售额：" << catalogue.salesTotal << std::endl;
    std::cout << "是否将销售额导出至文件？（Y/N）";
    const char answer = readAnswer();
    if (answer == 'Y' || answer == 'y') {
        const platform::EndingHeld untilTold;  // Ctrl-C in the middle of the save ends the program once it is told
        if (exportSales()) std::cout << "导出成功！" << std::endl;
    }
    std::cout << rule << std::endl;
}
