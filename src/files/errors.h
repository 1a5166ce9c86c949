#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// The run time's input/output error: a file operation failed. The message names the file and
// the reason; whatever handler is running ends at once and the error box shows the message.
class EInOutError : public std::runtime_error {
public:
  EInOutError(const std::string& FileName, const std::string& Reason)
      : std::runtime_error(Reason + ": \"" + FileName + "\""), FFileName(FileName),
        FReason(Reason) {}
  const std::string& FileName() const { return FFileName; }
  const std::string& Reason() const { return FReason; }

private:
  std::string FFileName;
  std::string FReason;
};

// A picture reader refused a file: it is not a picture it can read in full. A bitmap's refusal
// starts "Bitmap image is not valid"; one of another kind starts with its own Refusal, naming
// the kind ("PNG file damaged").
class EInvalidGraphic : public std::runtime_error {
public:
  EInvalidGraphic(const std::string& FileName, const std::string& Reason)
      : EInvalidGraphic(FileName, Reason, "Bitmap image is not valid") {}
  EInvalidGraphic(const std::string& FileName, const std::string& Reason,
                  const std::string& Refusal)
      : std::runtime_error(Refusal + ": \"" + FileName + "\": " + Reason), FFileName(FileName) {}
  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
};

} // namespace quorvel
