// How a test acts in the middle of a save on Windows: through this program's
// import table.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace files_faults {

// The slot of this program's import table through which it calls function.
inline void** importSlot(const char* function) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* const headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name;
         ++module) {
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slot->u1.Function);
        }
    }
    return nullptr;
}

// This program's calls of function go to standIn while the object lives, as
// a debugger's or a shim's would.
class Redirected {
public:
    // A row that acts in the middle of a save fails, never skips, where
    // the call is not found.
    Redirected(const char* function, void* standIn) : slot_(importSlot(function)) {
        if (!slot_) throw std::logic_error(std::string("no import of ") + function);
        original_ = exchange(standIn);
    }
    ~Redirected() { exchange(original_); }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;
    void* original() const { return original_; }

private:
    void* exchange(void* to) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        void* const was = std::exchange(*slot_, to);
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
        return was;
    }

    void** slot_;
    void* original_ = nullptr;
};

// While the object lives, the first of this program's calls of function
// (named as its import) runs act, then goes on to the call itself.
template <typename Result, typename... Arguments>
class ActsAtFirstCall {
public:
    using Function = Result(WINAPI*)(Arguments...);
    ActsAtFirstCall(const char* name, Function, std::function<void()> act)
        : redirected_(name, reinterpret_cast<void*>(&standIn)) {
        original_ = reinterpret_cast<Function>(redirected_.original());
        act_ = std::move(act);
    }
    ActsAtFirstCall(const ActsAtFirstCall&) = delete;
    ActsAtFirstCall& operator=(const ActsAtFirstCall&) = delete;
    // Whether the call came.
    bool came() const { return !act_; }

private:
    static Result WINAPI standIn(Arguments... arguments) {
        if (act_) std::exchange(act_, nullptr)();
        return original_(arguments...);
    }

    static inline Function original_ = nullptr;
    static inline std::function<void()> act_;
    Redirected redirected_;
};

}  // namespace files_faults
