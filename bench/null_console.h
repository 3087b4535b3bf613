// Sends the console to nowhere and feeds it a script, for the time of a scope.
#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

class NullBuffer : public std::streambuf {
protected:
    // Returning the character, rather than EOF, reports success, so the stream stays good while
    // its output is dropped.
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class ScriptedConsole {
public:
    explicit ScriptedConsole(const std::string& script = "")
        : input_(script),
          savedIn_(std::cin.rdbuf(input_.rdbuf())),
          savedOut_(std::cout.rdbuf(&null_)),
          savedErr_(std::cerr.rdbuf(&null_)) {}
    // Runs before null_ and input_ are destroyed, so the global streams never point at dead
    // buffers. Nested scopes must end in reverse order.
    ~ScriptedConsole() {
        std::cin.rdbuf(savedIn_);
        std::cout.rdbuf(savedOut_);
        std::cerr.rdbuf(savedErr_);
    }
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

private:
    // Declared before the saved pointers, whose initialisers already install these buffers.
    NullBuffer null_;
    std::istringstream input_;
    std::streambuf* savedIn_;
    std::streambuf* savedOut_;
    std::streambuf* savedErr_;
};
