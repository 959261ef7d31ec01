#pragma once
// Running a peer program (ImageMagick, libvips) beside our own code in one
// benchmark run: a scratch folder, files written into it, and the child
// started with an argument vector (never a shell), timed wall-clock with its
// own processor time as a counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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
  return writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Runs args[0] with the extra environment entries; answers its exit status,
// or -1 when it could not start, and adds its processor time to *cpuSeconds.
inline int runChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                    double* cpuSeconds) {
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
  *cpuSeconds +=
      usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One peer run per iteration on `input` (the file it reads; empty when it
// could not be written). Sets the "peer_cpu_s" counter and answers the mean
// wall-clock milliseconds, or -1 when the run was skipped.
inline double run(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& input) {
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError((program + " is missing: install it (scripts/setup.sh) to compare").c_str());
    return -1;
  }
  if (input.empty()) {
    state.SkipWithError("could not write the input TIFF");
    return -1;
  }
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
  state.counters["peer_cpu_s"] = cpu / n;
  return wall / n;
}

}  // namespace peers
