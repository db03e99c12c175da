// CPU used by the whole application while it records in real time at the
// default settings, measured from outside: user + system time of the running
// program over 20 s, while a paced feeder writes 20 s of sound into a private
// sound server, PulseAudio (argument 0) or PipeWire with its pulse server
// (argument 1). The program runs on its own virtual display (Xvfb) and is
// driven by keys, as a person would drive it. With the second argument 1 the
// frequency window is open during the take, showing the live spectrum of the
// last second: its cost is the difference from the row with 0. With the
// third argument 1 the program starts in decibels with magma on a log scale
// (its stored view), whose cost is the difference from the row with 0.
// The floor is measured in the same run, over the same 20 s: parec, the sound
// server's own command-line client, receiving the same stream with the same
// 20 ms fragments and throwing it away. The wake-ups (context switches) of every thread of both show where the
// time goes.
#include <benchmark/benchmark.h>

#include "support/ChildProcess.h"
#include "support/PrivateHome.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const double kSeconds = getenv("BENCH_SECONDS") ? atof(getenv("BENCH_SECONDS")) : 20.0;

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Clock ticks of user and system time the process has used.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

void Feed(const std::string& fifo, double seconds) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const int blockSamples = getenv("FEED_BLOCK") ? atoi(getenv("FEED_BLOCK")) : 441;
    std::vector<int16_t> block(static_cast<std::size_t>(blockSamples));
    const auto start = std::chrono::steady_clock::now();
    const long total = long(seconds * 44100);
    for (long n = 0; n < total; n += blockSamples) {
        for (int i = 0; i < blockSamples; ++i) {
            block[std::size_t(i)] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(n + i) / 44100.0) +
                                            3000 * std::sin(2 * M_PI * 3100.0 * double(n + i) / 44100.0));
        }
        if (write(fd, block.data(), block.size() * 2) < 0) break;
        std::this_thread::sleep_until(start + std::chrono::microseconds((n + blockSamples) * 1000000 / 44100));
    }
    close(fd);
}

std::vector<pid_t> Children(pid_t pid) {
    std::vector<pid_t> found;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child = 0; children >> child;) found.push_back(child);
    return found;
}

// The application's own time and that of its helper processes (the sound
// input runs in one), which are its children while they run.
long ApplicationCpuTicks(pid_t pid) {
    long ticks = CpuTicks(pid);
    for (pid_t child : Children(pid)) ticks += CpuTicks(child);
    return ticks;
}

// Context switches of every thread of the process: about one per wake-up.
long Switches(pid_t pid) {
    long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("voluntary_ctxt_switches:") != std::string::npos) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// Each thread's name and context switches, to show which thread wakes.
std::vector<std::pair<std::string, long>> ThreadSwitches(pid_t pid) {
    std::vector<std::pair<std::string, long>> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string name;
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(6) + " " + task.path().filename().string();
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches = std::stol(line.substr(line.find(':') + 1));
        }
        threads.emplace_back(name, switches);
    }
    return threads;
}

long ApplicationSwitches(pid_t pid) {
    long total = Switches(pid);
    for (pid_t child : Children(pid)) total += Switches(child);
    return total;
}

void BM_RecordingCpu(benchmark::State& state) {
    char folder[] = "/tmp/tarvolin-cpu-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = std::string(folder) + "/run";
    const std::string scripts = std::string(TARVOLIN_SOURCE_DIR) + "/scripts/test-sound-server.sh";
    const char* kind = state.range(0) == 1 ? "pipewire" : "pulseaudio";
    const std::string server = Run("bash " + scripts + " start " + dir + " " + std::to_string(getpid()) + " " + kind);
    const std::string display = ":" + std::to_string(50 + getpid() % 200);
    const pid_t xvfb = Spawn({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // State and settings folders of its own: no take file of another run is
    // offered at start-up, and the user's own are left alone.
    const std::vector<std::string> env = {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + dir,
                                          "PULSE_RUNTIME_PATH=" + dir + "/pulse",
                                          "HOME=" + std::string(folder),
                                          "XDG_STATE_HOME=" + std::string(folder) + "/state",
                                          "XDG_CONFIG_HOME=" + std::string(folder) + "/config"};
    if (state.range(2) == 1) {
        std::filesystem::create_directories(std::string(folder) + "/config/TarvolinLive");
        std::ofstream(std::string(folder) + "/config/TarvolinLive/TarvolinLive.conf")
            << "[view]\nlevels=db\ncolourMap=magma\nfrequencyScale=log\n";
    }
    const pid_t app = Spawn({std::string(TARVOLIN_BINARY_DIR) + "/TarvolinLive"}, env);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string xdotool = "DISPLAY=" + display + " xdotool key ";
    std::system((xdotool + "Return").c_str());  // closes the about box
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (state.range(1) == 1) {
        std::system((xdotool + "ctrl+shift+f").c_str());  // opens the frequency window
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::system((xdotool + "ctrl+r").c_str());  // starts recording
    std::thread feeder(Feed, dir + "/src.fifo", kSeconds + 2.0);
    // The floor asks for the program's own fragment on each server: a chunk
    // on PulseAudio, 1024 samples on PipeWire (platform/PulseSoundInput.cpp).
    const std::string fragment = state.range(0) == 1 ? "--latency=2048" : "--latency=1764";
    const pid_t parec = Spawn({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--device=testsrc",
                               fragment, "/dev/null"},
                              env);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double percent = 0.0, parecPercent = 0.0, wakeUps = 0.0, parecWakeUps = 0.0;
    for (auto _ : state) {
        const long before = ApplicationCpuTicks(app), parecBefore = CpuTicks(parec);
        const long switchesBefore = ApplicationSwitches(app), parecSwitchesBefore = Switches(parec);
        const auto threadsBefore = ThreadSwitches(app);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
        percent = 100.0 * double(ApplicationCpuTicks(app) - before) / ticksPerSecond / wall;
        parecPercent = 100.0 * double(CpuTicks(parec) - parecBefore) / ticksPerSecond / wall;
        wakeUps = double(ApplicationSwitches(app) - switchesBefore) / wall;
        parecWakeUps = double(Switches(parec) - parecSwitchesBefore) / wall;
        for (const auto& [name, switches] : ThreadSwitches(app)) {
            long switchesBefore = 0;
            for (const auto& [nameBefore, count] : threadsBefore) {
                if (name == nameBefore) switchesBefore = count;
            }
            std::fprintf(stderr, "  thread %-28s %6.1f wake-ups/s\n", name.c_str(),
                         double(switches - switchesBefore) / wall);
        }
        state.SetIterationTime(wall);
    }
    feeder.join();
    Stop(parec);
    Stop(app);
    Stop(xvfb);
    Run("bash " + scripts + " stop " + server);
    std::system(("rm -rf " + std::string(folder)).c_str());
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["parec_percent_of_one_core"] = parecPercent;
    state.counters["x_parec"] = parecPercent > 0 ? percent / parecPercent : 0.0;
    state.counters["switches_per_second"] = wakeUps;
    state.counters["parec_switches_per_second"] = parecWakeUps;
    state.counters["target_percent"] = 2.0;
}

}  // namespace

BENCHMARK(BM_RecordingCpu)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"server", "frequency_window", "decibels_magma_log"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
int main(int argc, char** argv) { return RunBenchmarksInPrivateHome(argc, argv); }
