// The stock operations' effect on the console's shared format state, which
// the transcripts cannot tell apart (internal and right pad text alike).
#include <gtest/gtest.h>

#include <iostream>

#include "catalogue.h"
#include "console_capture.h"
#include "operations.h"

namespace {

using ConsoleState = ConsoleCapture;

TEST_F(ConsoleState, SalesScreenSwitchesToInternalAndTablesOnlyAddLeft) {
    std::cout.flags(std::ios::dec | std::ios::skipws | std::ios::left);
    catalogue.salesRecorded = true;
    catalogue.salesTotal = 25;
    console_->type("n\n");
    salesReport();
    EXPECT_EQ(adjustment(), std::ios::internal);
    EXPECT_EQ(console_->err(), "");
    listBooks();
    EXPECT_EQ(adjustment(), std::ios::internal | std::ios::left);
    listPeriodicals();
    EXPECT_EQ(adjustment(), std::ios::internal | std::ios::left);
}

TEST_F(ConsoleState, NoSaleLeavesTheConsoleAlone) {
    std::cout.flags(std::ios::dec | std::ios::skipws);
    catalogue.salesRecorded = false;
    salesReport();
    EXPECT_EQ(adjustment(), std::ios::fmtflags{});
    EXPECT_EQ(console_->out(), "");
    EXPECT_EQ(console_->err(), "无任何销售记录！\n");
}

}  // namespace
