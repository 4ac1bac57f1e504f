/// Outside programs: judges and servers.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

/// Runs a program from the PATH to its end, feeding it `input` and collecting its standard output.
CommandResult RunCommand(const std::vector<std::string>& arguments, std::string_view input = {});

/// A program running beside the test. It is killed when this object or the test's process goes.
class ChildProcess {
public:
    /// `environment` holds "NAME=value" entries to add. Make it on a thread that outlives the program.
    explicit ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    /// Its standard input and output. ReadLine() gives nothing, and Read() fewer bytes, at the end of the output.
    void Write(std::string_view data);
    void CloseInput();
    std::optional<std::string> ReadLine();
    std::string Read(std::size_t count = std::string::npos);

    /// The exit code, or -1 when a signal ended it.
    int Wait();
    /// Sends a signal and waits for the end.
    void Kill(int signal = SIGKILL);
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int exitCode_ = -1;
};
