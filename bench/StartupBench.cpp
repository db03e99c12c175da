// Start-up as a person sees it: from starting the program until one of its
// windows is shown on the display, and its resident size a second later,
// before any recording. The program runs on its own virtual display (Xvfb);
// each repetition starts it afresh.
#include <benchmark/benchmark.h>

#include "support/ChildProcess.h"
#include "support/PrivateHome.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether the process has a window mapped on the display.
bool ShowsAWindow(const std::string& display, pid_t pid) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --onlyvisible --pid " + std::to_string(pid) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

double ResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

void BM_Startup(benchmark::State& state) {
    char folder[] = "/tmp/tarvolin-start-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string display = ":" + std::to_string(50 + getpid() % 200);
    const pid_t xvfb = Spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<std::string> env = {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + std::string(folder)};
    double seconds = 0.0, megabytes = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t app = Spawn({std::string(TARVOLIN_BINARY_DIR) + "/TarvolinLive"}, env);
        while (!ShowsAWindow(display, app) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the first redraws are done by then
        megabytes = ResidentMegabytes(app);
        Stop(app);
    }
    Stop(xvfb);
    std::system(("rm -rf " + std::string(folder)).c_str());
    state.counters["seconds_to_windows"] = seconds;
    state.counters["resident_mb"] = megabytes;
    state.counters["target_seconds"] = 0.5;
    state.counters["target_mb"] = 80.0;
}

}  // namespace

BENCHMARK(BM_Startup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return RunBenchmarksInPrivateHome(argc, argv); }
