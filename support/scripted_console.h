// Gives the console streams a script to read and strings to write to, for as
// long as it lives; the streams get their own buffers back afterwards. Tests
// read what was written; benchmarks keep nothing.
#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

class ScriptedConsole {
public:
    enum class Kept { everything, nothing };

    explicit ScriptedConsole(const std::string& script = "", Kept kept = Kept::everything)
        : typed_(script),
          savedIn_(std::cin.rdbuf(typed_.rdbuf())),
          savedOut_(std::cout.rdbuf(kept == Kept::everything ? out_.rdbuf() : nowhere())),
          savedErr_(std::cerr.rdbuf(kept == Kept::everything ? err_.rdbuf() : nowhere())) {}
    ~ScriptedConsole() {
        std::cin.rdbuf(savedIn_);
        std::cout.rdbuf(savedOut_);
        std::cerr.rdbuf(savedErr_);
    }
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }
    // Forgets what was written so far.
    void clear() {
        out_.str("");
        err_.str("");
    }
    // What the next reads get.
    void type(const std::string& script) {
        typed_.clear();
        typed_.str(script);
    }

private:
    class Nowhere : public std::streambuf {
    protected:
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };

    std::streambuf* nowhere() { return &nowhere_; }

    Nowhere nowhere_;
    std::istringstream typed_;
    std::ostringstream out_, err_;
    std::streambuf* savedIn_;
    std::streambuf* savedOut_;
    std::streambuf* savedErr_;
};
