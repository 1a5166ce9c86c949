/*
 * Writes messages and errors to the error stream prefixed by the picture, flagging which kind
 * appeared.
 */
#include "platform/console_ui.h"

#include <ostream>

namespace quorvel {

void TConsoleUi::MessageBox(const std::string& Text, const std::string& /*Caption*/) {
  FMessageShown = true;
  FErr << FPicture << ": " << Text << std::endl;
}

void TConsoleUi::ShowError(const std::string& Text) {
  FErrorShown = true;
  FErr << FPicture << ": " << Text << std::endl;
}

// Answers every file dialog with the picture itself, never cancelling.
bool TConsoleUi::ChooseFile(const std::string&, const std::string&, std::string& FileName) {
  FileName = FPicture;
  return true;
}

} // namespace quorvel
