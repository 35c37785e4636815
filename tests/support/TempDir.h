#pragma once

#include <string>
#include <string_view>

// A fresh folder per test under the system's temporary folder, removed with its contents.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path() + "/" + name.
    std::string File(std::string_view name) const;

    // Writes bytes as they are (a CP932 file is written as CP932 bytes).
    void WriteBytes(std::string_view name, std::string_view bytes) const;
    std::string ReadBytes(std::string_view name) const;

private:
    std::string m_path;
};
