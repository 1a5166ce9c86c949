#pragma once

#include "platform/user_interface.h"

#include <iosfwd>

namespace quorvel {

// The command line's user interface: every message goes to the error stream as
// "PICTURE: TEXT", and the file dialog answers with the picture being converted.
class TConsoleUi : public TUserInterface {
public:
  TConsoleUi(std::ostream& Err, std::string Picture) : FErr(Err), FPicture(std::move(Picture)) {}

  void MessageBox(const std::string& Text, const std::string& Caption) override;
  void ShowError(const std::string& Text) override;
  bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                  std::string& FileName) override;

  // True once an error box has been shown: a handler did not run to its end.
  bool ErrorShown() const { return FErrorShown; }
  // True once a message box has been shown.
  bool MessageShown() const { return FMessageShown; }

private:
  std::ostream& FErr;
  std::string FPicture;
  bool FErrorShown = false;
  bool FMessageShown = false;
};

} // namespace quorvel
