// Sample data and child processes for the wkerfa tests.
#include "tests/win/split/processes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

std::string sample_bytes(size_t size, unsigned seed)
{
    // The standard fixes this generator's output, so a seed gives the same bytes with any library.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = (char)(random() & 0xFF);
    return bytes;
}

run_result run_program(const std::string &dir, const std::string &program, const std::vector<std::string> &args)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {"", -1};
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        // No PATH search is done, and after the chdir a relative program name is resolved against
        // dir.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, the read loop would never see end of file.
    close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, (size_t)got);
    close(pipe_fds[0]);
    int status = 0;
    // Waiting before the output is drained could hang, with the child blocked on a full pipe.
    waitpid(pid, &status, 0);
    // Death by a signal gives -1; 127 can mean that chdir or execv failed.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
