/*
 * Runs outside programs with their standard input and output joined to pipes. The constructor
 * forks and starts the program, Write() and Read() move bytes through the pipes, and Wait()
 * collects the exit code. RunCommand() chains these steps for a program that runs to its end.
 */
#include "support/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "foundation/check.h"

CommandResult RunCommand(const std::vector<std::string>& arguments, std::string_view input) {
    ChildProcess child{arguments};
    // Fed from the side, or a program that answers as it reads would fill its pipe and wait for us.
    std::thread feeder{[&] {
        child.Write(input);
        child.CloseInput();
    }};
    auto output = child.Read();
    feeder.join();
    return {child.Wait(), std::move(output)};
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    // Writing to a program that has gone then fails, which ends Write() quietly, instead of
    // killing the test process.
    std::signal(SIGPIPE, SIG_IGN);

    // env applies the NAME=value words and then finds the program in the PATH.
    std::vector<std::string> words{"/usr/bin/env"};
    words.insert(words.end(), environment.begin(), environment.end());
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The extra element stays null and ends the list, as execv() requires.
    std::vector<char*> pointers(words.size() + 1);
    std::ranges::transform(words, pointers.begin(), [](std::string& word) { return word.data(); });

    std::array<int, 2> toChild{};
    std::array<int, 2> fromChild{};
    // Close-on-exec keeps these ends out of other programs; the copies that dup2() makes below
    // lack the flag and survive.
    FC_CHECK(pipe2(toChild.data(), O_CLOEXEC) == 0 && pipe2(fromChild.data(), O_CLOEXEC) == 0);
    pid_ = fork();
    FC_CHECK(pid_ >= 0);
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // If this process kept the output's write end, Read() would never see the end.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
    Kill();
    CloseInput();
    close(output_);
}

void ChildProcess::Write(std::string_view data) {
    while (!data.empty()) {
        const auto count = TEMP_FAILURE_RETRY(write(input_, data.data(), data.size()));
        if (count < 0) return;
        data.remove_prefix(static_cast<std::size_t>(count));
    }
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine() {
    std::string line;
    // Reading single bytes leaves what follows the newline in the pipe for the next call. An
    // unfinished last line is dropped.
    for (auto next = Read(1); next != "\n"; next = Read(1)) {
        if (next.empty()) return std::nullopt;
        line += next;
    }
    return line;
}

std::string ChildProcess::Read(std::size_t count) {
    std::string data;
    std::array<char, 4096> block{};
    while (data.size() < count) {
        const auto got = TEMP_FAILURE_RETRY(read(output_, block.data(), std::min(block.size(), count - data.size())));
        if (got <= 0) break;
        data.append(block.data(), static_cast<std::size_t>(got));
    }
    return data;
}

int ChildProcess::Wait() {
    if (pid_ > 0) {
        int status = 0;
        TEMP_FAILURE_RETRY(waitpid(pid_, &status, 0));
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Later calls return the stored code, and Kill() cannot signal a process that has since
        // taken the same id.
        pid_ = -1;
    }
    return exitCode_;
}

void ChildProcess::Kill(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    Wait();
}
