#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quorvel {

// The files a session has written, each as it left it: its size and its time of last change.
// A save asks before it replaces a file of the same name that someone else put there, or
// changed since (a drawing of the artist's own called test.bmp, a preview touched up in a
// paint program), but replaces its own last file at once, so that drawing and saving again
// stays one click.
class TWrittenFiles {
public:
  // FileName has just been written: as it is now, it is ours.
  void Remember(const std::string& FileName);
  // Whether writing FileName would replace a file that is not the one this session wrote there
  // last: something is there, and it was not written here, or has changed since.
  bool WouldReplaceOthers(const std::string& FileName) const;

private:
  struct TStamp {
    std::uintmax_t Size = 0;
    std::int64_t Changed = 0; // the file system's time of last change, in its own ticks
    bool operator==(const TStamp&) const = default;
  };
  static bool StampOf(const std::string& FileName, TStamp& Stamp);
  // By absolute name: a file named from another current folder is another file.
  std::map<std::string, TStamp> FFiles;
};

} // namespace quorvel
