// Runs a routine or a program in a child process with its standard input,
// output and error on pipes, and answers its prompts the way a user does: each
// answer is written only once the child's output shows the text it answers,
// so a prompt that is not flushed before the child reads makes the run time out.
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace test_process {

// One answer: written once the output holds `after` (past the previous
// answer's text), or at once when `after` is empty. `before` runs first.
struct answer {
    std::string after;
    std::string text;
    std::function<void()> before = nullptr;
};

// How long a child may stay silent before the run counts as hung: far past
// any run of ours on a loaded machine (a sanitizer build reading 2 GiB), so
// a busy machine makes a test slower, never wrong.
constexpr int silence_ms = 240000;

struct result {
    std::string out;
    std::string err;
    int status = -1;      // the exit status, or -1 when the child did not exit
    bool timed_out = false;
};

inline void write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return; // the child stopped reading; its output tells the story
        done += (size_t)n;
    }
}

// Runs body in a child; its result is the child's exit status. Standard input
// ends after the last answer.
inline result run_child(const std::function<int()> &body, const std::vector<answer> &answers,
                        int timeout_ms = silence_ms)
{
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);

    result r;
    size_t next = 0;   // the next answer to give
    size_t seen = 0;   // output before this point has been answered already
    int to_child = in[1];
    auto give_due_answers = [&] {
        while (to_child >= 0 && next < answers.size()) {
            const answer &a = answers[next];
            size_t at = a.after.empty() ? seen : r.out.find(a.after, seen);
            if (at == std::string::npos)
                return;
            seen = at + a.after.size();
            if (a.before)
                a.before();
            write_all(to_child, a.text);
            next++;
        }
        if (to_child >= 0 && next == answers.size()) {
            close(to_child);
            to_child = -1;
        }
    };
    give_due_answers();

    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *sinks[2] = {&r.out, &r.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        int ready = poll(fds, 2, timeout_ms);
        if (ready <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, (size_t)n);
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_pipes--;
            }
        }
        give_due_answers();
    }
    for (auto &fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    if (to_child >= 0)
        close(to_child);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status))
        r.status = WEXITSTATUS(wait_status);
    return r;
}

// Runs a program with the given arguments in directory dir.
inline result run_program(const std::string &program, const std::vector<std::string> &args,
                          const std::string &dir, const std::vector<answer> &answers,
                          int timeout_ms = silence_ms)
{
    return run_child(
        [&]() {
            if (chdir(dir.c_str()) != 0)
                return 126;
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(program.c_str()));
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            return 127;
        },
        answers, timeout_ms);
}

} // namespace test_process
