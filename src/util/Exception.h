#pragma once

#include <exception>
#include <string>

// The base of every exception the program raises on purpose. The text it answers is what the
// operator sees in the message box of the command that caught it.
class CException : public std::exception {
public:
    ~CException() override = default;

    // Copies the message, cut to maxLength bytes including a terminating zero (so at most
    // maxLength - 1 bytes, never splitting a character), into message. Sets *helpContext to 0
    // when asked for one. Answers false, and an empty message, when there is no message.
    virtual bool GetErrorMessage(std::string& message, std::size_t maxLength,
                                 unsigned* helpContext = nullptr) const;

    // The whole message.
    virtual std::string ErrorMessage() const = 0;

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// A file that could not be opened, read or written.
class CFileException : public CException {
public:
    enum Cause { none = 0, generic, fileNotFound, accessDenied, tooLarge, readError, writeError };

    CFileException(Cause cause, std::string path, int osError = 0);

    std::string ErrorMessage() const override;

    Cause m_cause;
    std::string m_strFileName;
    int m_lOsError;
};

// An allocation that failed.
class CMemoryException : public CException {
public:
    std::string ErrorMessage() const override;
};
