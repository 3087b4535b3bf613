// A fixture that gives each test its own console: the standard streams go to
// strings, the console starts with no adjustment and no sale, and the shared
// format state and sales figures are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "catalogue.h"
#include "scripted_console.h"

class ConsoleCapture : public ::testing::Test {
protected:
    void SetUp() override {
        console_.emplace();
        savedFlags_ = std::cout.flags();
        savedTotal_ = catalogue.salesTotal;
        savedRecorded_ = catalogue.salesRecorded;
        std::cout.flags(std::ios::dec | std::ios::skipws);
        catalogue.salesTotal = 0;
        catalogue.salesRecorded = false;
    }
    void TearDown() override {
        std::cout.flags(savedFlags_);
        catalogue.salesTotal = savedTotal_;
        catalogue.salesRecorded = savedRecorded_;
        console_.reset();
    }
    static std::ios::fmtflags adjustment() { return std::cout.flags() & std::ios::adjustfield; }

    std::optional<ScriptedConsole> console_;

private:
    std::ios::fmtflags savedFlags_{};
    double savedTotal_ = 0;
    bool savedRecorded_ = false;
};
