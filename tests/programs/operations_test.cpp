// The sales screen without a sale leaves the console's shared format state
// alone. (What the sales screen's internal adjustment does to every later
// screen, the stock transcripts show.)
#include <gtest/gtest.h>

#include <iostream>

#include "catalogue.h"
#include "console_capture.h"
#include "operations.h"

namespace {

using ConsoleState = ConsoleCapture;

TEST_F(ConsoleState, NoSaleLeavesTheConsoleAlone) {
    std::cout.flags(std::ios::dec | std::ios::skipws);
    catalogue.salesRecorded = false;
    salesReport();
    EXPECT_EQ(adjustment(), std::ios::fmtflags{});
    EXPECT_EQ(console_->out(), "");
    EXPECT_EQ(console_->err(), "无任何销售记录！\n");
}

}  // namespace
