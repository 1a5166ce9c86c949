#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvel {

// What a look at a file sees: whether it is there, which file it is, its size, when it was
// last written and when its permissions or owner last changed. Any difference means the file
// was written, replaced or made readable (or unreadable) in between.
struct TFileStamp {
  bool Exists = false;
  // A pipe, a device or a folder: no picture, and opening it might wait for a writer.
  bool Special = false;
  std::uint64_t Id = 0;
  std::uint64_t Size = 0;
  std::int64_t Modified = 0; // nanoseconds
  std::int64_t Changed = 0;  // nanoseconds
  friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

TFileStamp StampFile(const std::string& FileName);

// Decides when a picture that is being edited should be converted again. It is polled: the
// caller (a timer in the window, a loop on the command line, a test) passes the time, so the
// decision never waits on a real clock.
//
// A painting program writes a file in several steps, may remove it first or write a temporary
// file and rename it over the old one. So a change is acted on only once the file has looked
// the same for Settle, and only if it then reads as a picture: a file that is missing or half
// written for a while is simply waited for. A file that stays unreadable for GiveUp is
// converted all the same, once, so that its error reaches the user. Something other than a
// file put in its place (a pipe, a device) is waited for like a missing file and never opened.
// Permissions count as a change: a file made readable again is converted without another save.
class TFileWatch {
public:
  using TTime = std::chrono::steady_clock::time_point;
  using TStamper = std::function<TFileStamp(const std::string& FileName)>;
  using TReadable = std::function<bool(const std::string& FileName)>;

  static constexpr std::chrono::milliseconds Settle{400};
  static constexpr std::chrono::milliseconds GiveUp{3000};
  // How often a caller should poll.
  static constexpr std::chrono::milliseconds PollInterval{100};

  // The file as it is at Now counts as converted.
  TFileWatch(std::string FileName, TTime Now, TReadable Readable, TStamper Stamper = StampFile);

  const std::string& FileName() const { return FFileName; }
  // True when the file should be converted now; it then counts as converted.
  bool Poll(TTime Now);

private:
  std::string FFileName;
  TReadable FReadable;
  TStamper FStamper;
  TFileStamp FConverted;
  TFileStamp FSeen;
  TTime FSeenSince;
};

} // namespace quorvel
