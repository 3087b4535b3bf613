// A fixture that gives each test its own console: the standard streams go to
// strings, the console starts with no adjustment and no sale, and the shared
// format state and sales figures are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "catalogue.h"

class ConsoleCapture : public ::testing::Test {
protected:
    void SetUp() override {
        savedOut_ = std::cout.rdbuf(console_.rdbuf());
        savedErr_ = std::cerr.rdbuf(errors_.rdbuf());
        savedIn_ = std::cin.rdbuf(typed_.rdbuf());
        savedFlags_ = std::cout.flags();
        savedTotal_ = catalogue.salesTotal;
        savedRecorded_ = catalogue.salesRecorded;
        std::cout.flags(std::ios::dec | std::ios::skipws);
        catalogue.salesTotal = 0;
        catalogue.salesRecorded = false;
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

    std::ostringstream console_, errors_;
    std::istringstream typed_;

private:
    std::streambuf *savedOut_ = nullptr, *savedErr_ = nullptr, *savedIn_ = nullptr;
    std::ios::fmtflags savedFlags_{};
    double savedTotal_ = 0;
    bool savedRecorded_ = false;
};
