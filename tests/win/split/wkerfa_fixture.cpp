// The scratch drives, the started program and the process runner of the
// wkerfa tests.
#include "tests/win/split/wkerfa_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/dos/dos.h"

void WkerfaTest::SetUp()
{
    char name[] = "/tmp/wkerfa_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    for (const char *dir : {"a", "c", "c/SUB", "d", "d/X"})
        std::filesystem::create_directories(host(dir));
    write("c/SUB/A.TXT", "alpha");
    write("c/SUB/B.TXT", "beta");
    write("c/SUB/C.DAT", "gamma");
    write("d/X/D.TXT", "delta");
    std::string table = "A=" + host("a") + ",removable;C=" + host("c") + ",fixed;D=" + host("d") + ",fixed";
    ASSERT_EQ(dos_reset(table.c_str(), host("c").c_str()), 1);
    task = driver_start(WINMAIN, &module_resources);
    ASSERT_NE(task, 0);
    main = driver_main_window(task);
    ASSERT_NE(main, 0);
}

void WkerfaTest::TearDown()
{
    driver_on_modal(nullptr);
    driver_reset();
    std::filesystem::remove_all(root);
}

void WkerfaTest::write(const std::string &below, const std::string &bytes) const
{
    std::ofstream out(host(below), std::ios::binary);
    out << bytes;
}

std::string WkerfaTest::read(const std::string &below) const
{
    std::ifstream in(host(below), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool WkerfaTest::exists(const std::string &below) const
{
    return std::filesystem::exists(host(below));
}

void WkerfaTest::retype(int id, const std::string &text)
{
    ASSERT_TRUE(driver_click(control(id)));
    driver_key(VK_END);
    driver_key(VK_HOME, DRIVER_SHIFT);
    if (text.empty())
        driver_key(VK_BACK);
    else
        driver_type(text.c_str());
}

void WkerfaTest::choose(int field, const std::string &directory, const std::string &name)
{
    retype(field, directory);
    retype(field, name);
}

void WkerfaTest::set_chunk(const std::string &text)
{
    retype(1, text);
    driver_key(VK_TAB);
}

std::string sample_bytes(size_t size, unsigned seed)
{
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
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, (size_t)got);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
