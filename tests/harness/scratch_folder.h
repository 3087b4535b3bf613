// A fresh folder for one test, removed with everything in it afterwards: the
// one scratch folder the tests of files, of saves and of whole runs start
// from, each with its own view of it.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

class ScratchFolder {
public:
    ScratchFolder() : path_(made()) {}
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Every name in the folder, sorted.
    std::vector<std::filesystem::path> names() const {
        std::vector<std::filesystem::path> all;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) all.push_back(entry.path().filename());
        std::sort(all.begin(), all.end());
        return all;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // A folder nothing had: made here, under a name no other test took.
    static std::filesystem::path made() {
        std::random_device seed;
        std::mt19937_64 random(
            seed() ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (;;) {
            const auto path = std::filesystem::temp_directory_path() / ("scratch-" + std::to_string(random()));
            if (std::filesystem::create_directory(path)) return path;
        }
    }

    std::filesystem::path path_;
};

}  // namespace testing_support
