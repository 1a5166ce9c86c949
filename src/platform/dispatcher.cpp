/*
 * Turns a handler's standard exception into an error box and false, and draws previews with a
 * default choice.
 */
#include "platform/user_interface.h"

#include <exception>
#include <new>

namespace quorvel {

void TUserInterface::ShowAtariPreview(const TPreviewViews& Views) {
  ShowPreview(Views.Draw(TPreviewChoice{}), Views.Figure, Views.SaveName);
}

bool Dispatch(TUserInterface& Ui, const std::function<void()>& Handler) {
  try {
    Handler();
    return true;
  } catch (const std::bad_alloc&) {
    Ui.ShowError("Out of memory");
  } catch (const std::exception& Error) {
    Ui.ShowError(Error.what());
  }
  return false;
}

} // namespace quorvel
