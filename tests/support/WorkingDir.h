#pragma once

#include <unistd.h>

#include <string>

// Makes a folder the working directory, which the program takes for its program folder, and
// goes back to the one before on Restore or at the end of its life.
class CWorkingDir {
public:
    explicit CWorkingDir(const std::string& folder) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) != nullptr) m_previous = buffer;
        m_entered = chdir(folder.c_str()) == 0;
    }
    ~CWorkingDir() { Restore(); }
    CWorkingDir(const CWorkingDir&) = delete;
    CWorkingDir& operator=(const CWorkingDir&) = delete;

    bool Entered() const { return m_entered; }
    // Back to the folder before; false when that failed.
    bool Restore() {
        if (m_previous.empty()) return true;
        const bool back = chdir(m_previous.c_str()) == 0;
        m_previous.clear();
        return back;
    }

private:
    std::string m_previous;
    bool m_entered = false;
};
