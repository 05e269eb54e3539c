// Stands in for the scenery compiler in the tests of a batch file that compiles in jobs: records
// each run, then runs the real compiler stand-in on the same control file. Built here and, with
// MinGW-w64, for Windows (scripts/test-windows-tools.sh), where cmd.exe finds it as resample.exe.
//
// usage: recording_compiler NAME.inf   (in the directory of the control file)
// Environment:
//   TS_REAL_COMPILER   the compiler stand-in to run
//   TS_COMPILE_RECORD  a directory for the records: NAME.inf.start (the runs going on at once, as
//                      this run saw them), NAME.inf.again (a second run of the same file),
//                      NAME.inf.end (the compiler's status and the files in TS_COMPILE_WATCH)
//   TS_COMPILE_MEET    N: wait (at most a minute) until N runs have started, so that runs meant
//                      to go on at once do, however slowly the machine starts them
//   TS_COMPILE_WATCH   a directory that must stay empty while the compiler runs (the scenery
//                      folder, which the copies fill afterwards)
//   TS_COMPILE_FAIL    a control file this run fails on without compiling
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

long count(const fs::path& dir, const std::string& ending = "") {
    std::error_code error;
    long n = 0;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) ++n;
    }
    return n;
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text << "\n";
}

int run(const std::string& program, const std::string& argument) {
#ifdef _WIN32
    // The command line is the arguments joined: a program path with blanks is quoted here.
    const std::string quoted = "\"" + program + "\"";
    const char* args[] = {quoted.c_str(), argument.c_str(), nullptr};
    return static_cast<int>(_spawnv(_P_WAIT, program.c_str(), args));
#else
    const pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string compiler = env("TS_REAL_COMPILER");
    const fs::path record = env("TS_COMPILE_RECORD");
    if (argc != 2 || compiler.empty() || record.empty()) {
        std::fputs("usage: recording_compiler NAME.inf, with TS_REAL_COMPILER and TS_COMPILE_RECORD\n", stderr);
        return 3;
    }
    const std::string name = argv[1];
    const fs::path running = record / "running";
    std::error_code error;
    fs::create_directories(running, error);
    put(running / name, "");
    const fs::path start = record / (name + ".start");
    if (fs::exists(start)) put(record / (name + ".again"), "");

    // The runs going on now: after the meeting, every run that should overlap this one has begun.
    long together = count(running);
    put(start, std::to_string(together));
    if (const int meet = std::atoi(env("TS_COMPILE_MEET").c_str()); meet > 0) {
        for (int waited = 0; count(record, ".start") < meet && waited < 3000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        together = std::max(together, count(running));
        put(start, std::to_string(together));
    }

    const int status = name == env("TS_COMPILE_FAIL") ? 1 : run(compiler, name);
    const std::string watch = env("TS_COMPILE_WATCH");
    put(record / (name + ".end"), std::to_string(status) + " " + std::to_string(watch.empty() ? 0 : count(watch)));
    fs::remove(running / name, error);
    return status;
}
