#include "session/command_result.h"
#include "window/user_interface.h"

namespace quorvel {

void TUserInterface::ShowAtariPreview(const TPreviewViews& Views) {
  ShowPreview(Views.Draw(TPreviewChoice{}), Views.Figure, Views.SaveName);
}

bool Dispatch(TUserInterface& Ui, const std::function<void()>& Handler) {
  TCommandResult Result;
  RunGuarded(Result, Handler);
  if (Result.Stop == TStopReason::Failed)
    Ui.ShowError(Result.Message);
  return Result.Completed();
}

} // namespace quorvel
