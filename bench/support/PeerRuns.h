#pragma once
// Comparing our work with a peer program (libvips, libtiff's tools,
// ImageMagick) like with like, in one benchmark run on the same file.
//
// A peer runs as a whole process: starting up, reading the TIFF, its
// operation and writing the TIFF. Our side is timed the same way file to
// file in the process (`ours`: read the TIFF, operate, write the TIFF, as
// the application loads and saves). Beside each peer's process time `run`
// reports the peer's start-up cost, the same command on a 1 × 1 image of
// the input's layout, and, when our side of the task ran first, our
// file-to-file time against the peer's:
//   peer_cpu_s         the child's own processor time (user and system)
//   startup_ms         the same command on the 1 × 1 image (median of a few runs)
//   ours_ms            our file-to-file mean for the task
//   ours_vs_peer       ours_ms over the peer's process time: the aim is below 1
//   ours_vs_peer_work  ours_ms over the peer's time less its start-up
//   ours_cpu_vs_peer   our processor time over the peer's (steadier than
//                      wall-clock on a busy machine; waits for the disk excluded)
// Children are started with an argument vector (never a shell), wall-clock.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/DocumentWriter.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "platform/TIFFImageCodec.h"
#include "raster/HVBitmap.h"
#include "raster/OBitmap.h"

extern char** environ;

namespace peers {

// A folder of its own for the files, removed at exit; empty when it could not be made.
inline const std::string& workDir() {
  struct WorkDir {
    std::string path;
    WorkDir() {
      char pattern[] = "/tmp/orvella-bench-XXXXXX";
      if (const char* d = mkdtemp(pattern)) path = d;
    }
    ~WorkDir() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static WorkDir dir;
  return dir.path;
}

inline bool writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return !bytes.empty() &&
         writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- our side: the application's own loading and saving ----

// The file's first image as the application opens it.
inline std::shared_ptr<OBitmap> readTIFF(const std::string& path) {
  return HVBitmap::imageRepWithContentsOfFile<OBitmap>(path);
}

// The bitmap as an uncompressed TIFF file, as the application saves it:
// encoded into a temporary file beside the target that then replaces it.
inline bool writeTIFF(const BitmapImageRep& bitmap, const std::string& path) {
  return DocumentWriter::writeFileAtomicallyUsing(path, [&](int fd) {
    return TIFFImageCodec::writeImagesToFile(fd, {&bitmap}, NSTIFFCompressionNone, 0);
  });
}

// Our mean file-to-file wall-clock milliseconds and processor seconds per
// task, for the peers' ratios.
struct OursMean {
  double ms = 0, cpuSeconds = 0;
};
inline std::map<std::string, OursMean>& oursMeans() {
  static std::map<std::string, OursMean> means;
  return means;
}

inline double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times `work()` (read the TIFF, operate, write the TIFF) per iteration and
// keeps its mean under `task`; `work` answers false when something failed.
template <class Work>
void ours(benchmark::State& state, const std::string& task, Work&& work) {
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    if (!work()) {
      state.SkipWithError((task + ": reading, operating or writing failed").c_str());
      return;
    }
    cpu += processCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  oursMeans()[task] = {wall / n, cpu / n};
  state.counters["cpu_s"] = cpu / n;
}

// ---- the peers ----

// Runs args[0] with the extra environment entries; answers its exit status,
// or -1 when it could not start, adds its processor time to *cpuSeconds
// and, when asked, gives its resource usage (ru_maxrss its peak).
inline int runChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                    double* cpuSeconds, rusage* usageOut = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings(extraEnv);
  for (char** e = environ; *e; ++e) {
    bool overridden = false;
    for (const std::string& x : extraEnv)
      if (std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0) overridden = true;
    if (!overridden) envStrings.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (cpuSeconds)
    *cpuSeconds +=
        usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  if (usageOut) *usageOut = usage;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 1 × 1 TIFF of the input's layout (its top-left pixel) beside it, made
// once; empty when the input is not a TIFF the application reads.
inline std::string tinyTIFF(const std::string& input) {
  static std::map<std::string, std::string> made;
  if (auto it = made.find(input); it != made.end()) return it->second;
  std::string& tiny = made[input];
  const std::optional<BitmapImageRep> full = BitmapImageRep::imageRepWithContentsOfFile(input);
  if (!full) return tiny;
  std::optional<BitmapImageRep> one = BitmapImageRep::initWithBitmapDataPlanes(
      nullptr, 1, 1, full->bitsPerSample(), full->samplesPerPixel(), full->hasAlpha(), full->isPlanar(),
      full->colorSpaceName());
  if (!one) return tiny;
  const int pixelBits = full->isPlanar() ? full->bitsPerSample() : full->bitsPerPixel();
  const size_t bytes = static_cast<size_t>(std::min((pixelBits + 7) / 8, one->bytesPerRow()));
  for (int p = 0; p < full->numberOfPlanes(); ++p) std::memcpy(one->planes()[p], full->planes()[p], bytes);
  const std::string path = input + ".1x1.tif";
  if (writeFile(path, one->TIFFRepresentationUsingCompression(full->compression(), 0))) tiny = path;
  return tiny;
}

// The peer's start-up cost: the command with every `input` argument
// replaced by the 1 × 1 file, median wall-clock milliseconds and mean
// processor seconds of a few runs, measured once per command; false when
// there is no 1 × 1 file or the command fails on it.
inline bool startupCost(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& input, double* ms, double* cpuSeconds) {
  struct Cost {
    bool ok = false;
    double ms = 0, cpu = 0;
  };
  static std::map<std::vector<std::string>, Cost> costs;
  std::vector<std::string> key(args);
  key.insert(key.end(), env.begin(), env.end());
  auto found = costs.find(key);
  if (found == costs.end()) {
    Cost cost;
    const std::string tiny = tinyTIFF(input);
    if (!tiny.empty()) {
      std::vector<std::string> tinyArgs(args);
      for (std::string& a : tinyArgs)
        if (a == input) a = tiny;
      constexpr int kRuns = 7;
      std::vector<double> walls;
      double cpu = 0;
      cost.ok = true;
      for (int i = 0; i < kRuns && cost.ok; ++i) {
        const auto start = std::chrono::steady_clock::now();
        cost.ok = runChild(tinyArgs, env, &cpu) == 0;
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      if (cost.ok) {
        std::sort(walls.begin(), walls.end());
        cost.ms = walls[walls.size() / 2];
        cost.cpu = cpu / kRuns;
      }
    }
    found = costs.emplace(key, cost).first;
  }
  *ms = found->second.ms;
  *cpuSeconds = found->second.cpu;
  return found->second.ok;
}

// One peer run per iteration on `input` (the file it reads, named in
// `args`; empty when it could not be written). Sets the counters above
// (the ratios only when `task` names our side that ran before) and answers
// the mean wall-clock milliseconds, or -1 when the run was skipped.
inline double run(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& input, const std::string& task = {}) {
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError((program + " is missing: install it (scripts/setup.sh) to compare").c_str());
    return -1;
  }
  if (input.empty()) {
    state.SkipWithError("could not write the input TIFF");
    return -1;
  }
  double startupMs = 0, startupCpu = 0;
  const bool haveStartup = startupCost(args, env, input, &startupMs, &startupCpu);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (runChild(args, env, &cpu) != 0) {
      state.SkipWithError((program + " failed").c_str());
      return -1;
    }
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  const double mean = wall / n;
  state.counters["peer_cpu_s"] = cpu / n;
  if (haveStartup) {
    state.counters["startup_ms"] = startupMs;
    state.counters["startup_cpu_s"] = startupCpu;
  }
  if (auto it = oursMeans().find(task); !task.empty() && it != oursMeans().end()) {
    const OursMean& o = it->second;
    state.counters["ours_ms"] = o.ms;
    state.counters["ours_vs_peer"] = o.ms / mean;
    if (haveStartup && mean > startupMs) state.counters["ours_vs_peer_work"] = o.ms / (mean - startupMs);
    if (cpu > 0) state.counters["ours_cpu_vs_peer"] = o.cpuSeconds / (cpu / n);
  }
  return mean;
}

}  // namespace peers
