/*
 * Starts a command as a child process with its standard streams tied to scratch files, waits for
 * it, and returns the exit code with what the output files hold. The input file is written before
 * the fork, and the outputs are read after the wait, when the child has ended.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/fake_host.h"

namespace kitvu::test {

namespace {

// The process id keeps test programs that run side by side apart. Within one process the names
// repeat, so calls must not overlap.
std::string scratchPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("kitvu-process-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& command, const std::string& input,
                         bool inputFromNull) {
    const std::string inPath = scratchPath("in");
    const std::string outPath = scratchPath("out");
    const std::string errPath = scratchPath("err");
    writeFile(inPath, input);
    const bool useNull = input.empty() && inputFromNull;

    const pid_t child = ::fork();
    if (child == 0) {
        // A session of its own: the child has no controlling terminal, whatever runs the tests.
        ::setsid();
        const int in = ::open(useNull ? "/dev/null" : inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // execv wants a list of pointers closed by a null. It searches no PATH, so the first part
        // must be a usable path; when it fails, the child exits with 127.
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProcessResult result;
    // A child ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::filesystem::remove(inPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

ProcessResult runKitvu(const std::vector<std::string>& arguments, const std::string& input,
                       bool inputFromNull) {
    std::vector<std::string> command{KITVU_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProcess(command, input, inputFromNull);
}

}  // namespace kitvu::test
