#pragma once

#include <string>

// A shared library opened while the program runs (dlopen) rather than with it: a peer's library
// that only some logs or settings need is not loaded, with all it brings along, by every start.
// It stays loaded until the process ends, so that what was taken from it stays valid.
class COrvLibrary {
public:
    // Opens the library of that file name (as the dynamic loader finds it).
    explicit COrvLibrary(const char* name);
    COrvLibrary(const COrvLibrary&) = delete;
    COrvLibrary& operator=(const COrvLibrary&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }
    // The loader's words when the library or a function could not be had.
    const std::string& Failure() const { return m_failure; }

    // Points function at the library's function of that name; false when there is none.
    template <class Function>
    bool Bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(Symbol(name));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name);

    void* m_handle = nullptr;
    std::string m_failure;
};
