#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A memory figure of a process ("VmRSS", "VmHWM") in KiB, from its status; -1 when it has none.
// pid 0 is this process.
inline long StatusKiB(const char* key, pid_t pid = 0) {
    std::ifstream status(pid == 0 ? std::string("/proc/self/status")
                                  : "/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(key) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Runs this benchmark again, as a process of its own, with the two arguments, and answers the
// number of KiB it prints, in MB; -1 when it failed. A memory figure taken so starts from a
// fresh process, not from one that has already filled a log.
inline double ChildKiBAsMb(const std::string& mode, const std::string& argument) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        // The benchmark may work in a folder of its own: its own path as given may be relative.
        execl("/proc/self/exe", "benchmark", mode.c_str(), argument.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    char buffer[64] = {};
    const ssize_t got = read(pipeFd[0], buffer, sizeof buffer - 1);
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return got > 0 && ok ? std::atof(buffer) / 1024.0 : -1;
}

}  // namespace bench
