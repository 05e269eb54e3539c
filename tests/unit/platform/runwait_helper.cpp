// A program for the tests of runwait. `runwait_helper REPORT GO ARG...` waits until the file GO
// exists ("-": no wait), then writes each ARG on a line of its own and "done" to REPORT. Exit
// status 3 when GO does not appear within a minute, 2 for too few arguments.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char* argv[]) {
    if (argc < 3) return 2;
    const std::string go = argv[2];
    if (go != "-") {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(go)) {
            if (std::chrono::steady_clock::now() > deadline) return 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::ofstream report(argv[1], std::ios::binary);
    for (int i = 3; i < argc; ++i) report << argv[i] << '\n';
    report << "done\n";
    return 0;
}
