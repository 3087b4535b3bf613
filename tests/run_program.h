// Runs a built program the way a user's script would: in a fresh working
// folder, with scripted standard input, capturing both output streams.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A fresh working folder, removed with everything in it afterwards.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& dir() const { return work_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool has(const std::string& name) const;
    // Names of everything left in the folder, sorted.
    std::vector<std::string> files() const;
    // Where the runner keeps its captured streams, outside the folder.
    std::filesystem::path ioPath(const std::string& name) const { return root_ / name; }

private:
    std::filesystem::path root_;
    std::filesystem::path work_;
};

struct RunResult {
    std::string out;
    std::string err;
    int exitCode = -1;   // exit status, or minus the signal number
    bool timedOut = false;
};

// The program runs under LANG=zh_CN.GBK (LC_ALL and LC_CTYPE unset), so its
// files get GBK names; environment: "NAME=value" settings added on top.
RunResult runProgram(const std::string& exe, const Scratch& scratch, const std::string& input,
                     std::chrono::milliseconds limit = std::chrono::seconds(20),
                     const std::vector<std::string>& environment = {});

}  // namespace testing_support
