#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program a test runs as a process of its own. Its standard input is a pipe that the test
// closes to let it go on (so that two children can be started first and set going together),
// its standard output and error go into one file. A child still running when the object goes
// is killed, by its process id.
class CChildProcess {
public:
    // Starts args[0] with the arguments after it; throws std::runtime_error when it cannot.
    CChildProcess(const std::vector<std::string>& args, std::string outputFile);
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Closes the child's standard input: a child that reads it to its end goes on.
    void CloseInput();
    // Waits for the child to end, until the deadline; kills it when it is still running then.
    // Answers its exit status, none when it was killed or ended by a signal.
    std::optional<int> WaitUntil(std::chrono::steady_clock::time_point deadline);
    // What the child wrote so far.
    std::string Output() const;

private:
    pid_t m_pid = -1;
    int m_input = -1;
    std::string m_outputFile;
};
