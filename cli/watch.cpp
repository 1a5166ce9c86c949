#include "watch.h"

#include "files/file_watch.h"
#include "image/picture_file.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <iterator>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvel {

namespace {

std::atomic<int> Interrupted{0}; // the signal that asked the watch to end, 0 before one came

#ifndef _WIN32
// A conversion in progress is let finish for this long after a termination request; then the
// program ends all the same, so that nothing it waits on can keep it alive.
constexpr unsigned GraceSeconds = 2;

extern "C" void OnGraceOver(int) {
  _exit(128 + Interrupted.load());
}

// The first request ends the watch at its next step; a second one ends the program at once.
extern "C" void OnInterrupt(int Signal) {
  if (Interrupted.exchange(Signal) != 0)
    _exit(128 + Signal);
  alarm(GraceSeconds);
}

const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Without SA_RESTART, so that a request also breaks off a system call that waits.
class TEndingSignals {
public:
  TEndingSignals() {
    struct sigaction Action {};
    Action.sa_handler = OnInterrupt;
    sigemptyset(&Action.sa_mask);
    for (std::size_t I = 0; I < std::size(EndingSignals); ++I)
      sigaction(EndingSignals[I], &Action, &FOld[I]);
    Action.sa_handler = OnGraceOver;
    sigaction(SIGALRM, &Action, &FOldAlarm);
  }
  ~TEndingSignals() {
    alarm(0);
    for (std::size_t I = 0; I < std::size(EndingSignals); ++I)
      sigaction(EndingSignals[I], &FOld[I], nullptr);
    sigaction(SIGALRM, &FOldAlarm, nullptr);
  }
  TEndingSignals(const TEndingSignals&) = delete;
  TEndingSignals& operator=(const TEndingSignals&) = delete;

private:
  struct sigaction FOld[std::size(EndingSignals)];
  struct sigaction FOldAlarm;
};
#else
extern "C" void OnInterrupt(int Signal) {
  Interrupted = Signal;
}

class TEndingSignals {
public:
  TEndingSignals()
      : FOldInterrupt(std::signal(SIGINT, OnInterrupt)),
        FOldTerminate(std::signal(SIGTERM, OnInterrupt)) {}
  ~TEndingSignals() {
    std::signal(SIGINT, FOldInterrupt);
    std::signal(SIGTERM, FOldTerminate);
  }
  TEndingSignals(const TEndingSignals&) = delete;
  TEndingSignals& operator=(const TEndingSignals&) = delete;

private:
  void (*FOldInterrupt)(int);
  void (*FOldTerminate)(int);
};
#endif

} // namespace

int ConvertAndWatch(const std::vector<std::string>& Pictures,
                    const std::function<bool(std::size_t Picture)>& Convert) {
  using TClock = std::chrono::steady_clock;
  Interrupted = 0;
  const TEndingSignals Signals;
  // Each picture is looked at before it is converted, so a save during its first conversion
  // is converted too.
  std::vector<TFileWatch> Watches;
  for (const std::string& Picture : Pictures)
    Watches.emplace_back(Picture, TClock::now(), PictureReadable);
  for (std::size_t Picture = 0; Picture < Pictures.size(); ++Picture) {
    if (Interrupted)
      break;
    Convert(Picture);
  }
  if (!Interrupted)
    std::cerr << "quorvel: watching " << Pictures.size()
              << (Pictures.size() == 1 ? " picture" : " pictures") << " for changes; Ctrl+C ends"
              << std::endl;
  while (!Interrupted) {
    std::this_thread::sleep_for(TFileWatch::PollInterval);
    for (std::size_t Picture = 0; Picture < Watches.size(); ++Picture)
      if (!Interrupted && Watches[Picture].Poll(TClock::now()) && !Interrupted)
        Convert(Picture);
  }
  return 0;
}

} // namespace quorvel
