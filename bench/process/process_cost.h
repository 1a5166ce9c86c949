#pragma once

// What a child process costs: its wall time, its processor time (to the microsecond) and its
// largest resident size, measured by the parent. Linux only, as the benchmarks are.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace quorvel::bench {

struct TCost {
  double Seconds = 0;
  double CpuSeconds = 0; // user and system: what a busy machine's waits leave out
  long PeakKb = 0;
  int Status = -1;
};

// Runs Child in a process of its own; its status is what Child answers.
inline TCost Measure(const std::function<int()>& Child) {
  // What this process has printed is not the child's to print again.
  std::fflush(stdout);
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Pid = fork();
  if (Pid == 0)
    _exit(Child());
  int Status = 0;
  struct rusage Usage {};
  TCost Cost;
  if (Pid < 0 || wait4(Pid, &Status, 0, &Usage) != Pid)
    return Cost;
  Cost.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  Cost.CpuSeconds = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                    double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  Cost.PeakKb = Usage.ru_maxrss;
  Cost.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Cost;
}

} // namespace quorvel::bench
