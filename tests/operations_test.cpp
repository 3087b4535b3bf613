// The stock operations' effect on the console's shared format state, which
// the transcripts cannot tell apart (internal and right pad text alike).
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "catalogue.h"
#include "operations.h"

namespace {

class ConsoleState : public ::testing::Test {
protected:
    void SetUp() override {
        savedOut_ = std::cout.rdbuf(out_.rdbuf());
        savedErr_ = std::cerr.rdbuf(err_.rdbuf());
        savedIn_ = std::cin.rdbuf(in_.rdbuf());
        savedFlags_ = std::cout.flags();
        savedTotal_ = catalogue.salesTotal;
        savedRecorded_ = catalogue.salesRecorded;
    }
    void TearDown() override {
        std::cout.rdbuf(savedOut_);
        std::cerr.rdbuf(savedErr_);
        std::cin.rdbuf(savedIn_);
        std::cout.flags(savedFlags_);
        catalogue.salesTotal = savedTotal_;
        catalogue.salesRecorded = savedRecorded_;
    }
    static std::ios::fmtflags adjustment() { return std::cout.flags() & std::ios::adjustfield; }

    std::ostringstream out_, err_;
    std::istringstream in_;

private:
    std::streambuf *savedOut_ = nullptr, *savedErr_ = nullptr, *savedIn_ = nullptr;
    std::ios::fmtflags savedFlags_{};
    double savedTotal_ = 0;
    bool savedRecorded_ = false;
};

TEST_F(ConsoleState, SalesScreenSwitchesToInternalAndTablesOnlyAddLeft) {
    std::cout.flags(std::ios::dec | std::ios::skipws | std::ios::left);
    catalogue.salesRecorded = true;
    catalogue.salesTotal = 25;
    in_.str("n\n");
    salesReport();
    EXPECT_EQ(adjustment(), std::ios::internal);
    EXPECT_EQ(err_.str(), "");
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
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "无任何销售记录！\n");
}

}  // namespace
