#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// Why a command ended.
enum class TStopReason {
  Completed,
  Cancelled,             // the file dialog was closed without a choice, or a save told not
                         // to replace a file
  FileMissing,           // "File not exists."
  ReportReplacesPicture, // the picture's own name ends in ".txt"
  TooManyColors,         // "Number of unique colors > 31"
  RowsNotConverted,      // "Analyze ROWs": some row could not be converted
  NoPicture,             // a command that needs a picture has none: nothing was written
  Failed,                // an error ended it: a file could not be read or written
};

// What a command did: why it ended, the message that ended it, the warnings on the way that
// did not stop it, and the files it wrote, in the order they were completed. The command shows
// none of it: whoever ran it tells its own user, in its own words where it needs them.
struct TCommandResult {
  TStopReason Stop = TStopReason::Completed;
  std::string Message;
  std::vector<std::string> Warnings;
  std::vector<std::string> Written;
  // The error that ended a Failed command, for a caller that hands it on as it came.
  std::exception_ptr Error;

  bool Completed() const { return Stop == TStopReason::Completed; }
  void StopWith(TStopReason Reason, std::string Text) {
    Stop = Reason;
    Message = std::move(Text);
  }
};

// Runs Body; an error that escapes it ends the command as Failed, with the error's text
// ("Out of memory" when memory ran out).
void RunGuarded(TCommandResult& Result, const std::function<void()>& Body);

// Hands on the error that ended a Failed command, as it came.
void RethrowError(const TCommandResult& Result);

} // namespace quorvel
