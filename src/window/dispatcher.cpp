/*
 * Runs window handlers under a guard that turns a thrown error into the error box. Asks before a
 * save only when the written-files record says the file would replace others, and shows the
 * preview with default choices.
 */
#include "files/file_services.h"
#include "files/written_files.h"
#include "session/command_result.h"
#include "window/user_interface.h"

namespace quorvel {

void TUserInterface::ShowAtariPreview(const TPreviewViews& Views) {
  ShowPreview(Views.Draw(TPreviewChoice{}), Views.Figure, Views.SaveName);
}

bool MayReplace(TUserInterface& Ui, const TWrittenFiles& Written, const std::string& FileName,
                const std::string& Caption) {
  return !Written.WouldReplaceOthers(FileName) ||
         Ui.Ask(ExtractFileName(FileName) + " exists: replace it?", Caption);
}

std::string KeptText(const std::string& FileName) {
  return "Kept " + ExtractFileName(FileName) + ": nothing was written.";
}

bool Dispatch(TUserInterface& Ui, const std::function<void()>& Handler) {
  TCommandResult Result;
  RunGuarded(Result, Handler);
  // Other stops show nothing here; the return value still tells whether the handler completed.
  if (Result.Stop == TStopReason::Failed)
    Ui.ShowError(Result.Message);
  return Result.Completed();
}

} // namespace quorvel
