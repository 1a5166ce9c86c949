#include "watch.h"

#include "platform/file_watch.h"
#include "platform/picture_file.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

namespace quorvel {

namespace {

std::atomic<bool> Interrupted{false};

extern "C" void OnInterrupt(int) {
  Interrupted = true;
}

} // namespace

int ConvertAndWatch(const std::vector<std::string>& Pictures,
                    const std::function<bool(const std::string& Picture)>& Convert) {
  using TClock = std::chrono::steady_clock;
  Interrupted = false;
  const auto OldInterrupt = std::signal(SIGINT, OnInterrupt);
  const auto OldTerminate = std::signal(SIGTERM, OnInterrupt);
  // Each picture is looked at before it is converted, so a save during its first conversion
  // is converted too.
  std::vector<TFileWatch> Watches;
  for (const std::string& Picture : Pictures)
    Watches.emplace_back(Picture, TClock::now(), PictureReadable);
  for (const std::string& Picture : Pictures) {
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
    for (TFileWatch& Watch : Watches)
      if (!Interrupted && Watch.Poll(TClock::now()))
        Convert(Watch.FileName());
  }
  std::signal(SIGINT, OldInterrupt);
  std::signal(SIGTERM, OldTerminate);
  return 0;
}

} // namespace quorvel
