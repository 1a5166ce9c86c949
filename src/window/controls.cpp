#include "window/controls.h"

#include "files/file_services.h"
#include "window/user_interface.h"

namespace quorvel {

TCanvas& TImage::Canvas() {
  ++FRevision;
  if (FPicture.Empty()) {
    FPicture.SetSize(Bounds.Width, Bounds.Height);
  }
  return FPicture.Canvas();
}

void TImage::MouseMove(int X, int Y) {
  if (Enabled && OnMouseMove)
    OnMouseMove(X, Y);
}

void TImage::MouseDown(TMouseButton Button, bool DoubleClick) {
  if (!Enabled)
    return;
  if (Button == TMouseButton::mbLeft)
    FLeftDown = !DoubleClick;
  if (OnMouseDown)
    OnMouseDown(Button);
}

void TImage::MouseUp(TMouseButton Button, bool Inside) {
  if (Button != TMouseButton::mbLeft)
    return;
  const bool Clicked = FLeftDown && Inside && Enabled;
  FLeftDown = false;
  if (Clicked && OnClick)
    OnClick();
}

bool TOpenDialog::Execute(TUserInterface& Ui) {
  std::string Chosen;
  if (!Ui.ChooseFile(Filter, InitialDir, Chosen) || Chosen.empty())
    return false;
  Accept(Chosen);
  return true;
}

void TOpenDialog::Accept(const std::string& Chosen) {
  FileName = ExpandFileName(Chosen);
  const std::string Folder = ExtractFilePath(FileName);
  if (!Folder.empty()) {
    try {
      SetCurrentDir(Folder);
      // The next dialog opens where the artist's pictures are.
      InitialDir = Folder;
    } catch (const std::exception&) {
      // A typed name in a folder that does not exist: the current folder stays, and loading
      // the file reports it missing.
    }
  }
}

} // namespace quorvel
