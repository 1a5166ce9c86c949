#include "window/working_state.h"

#include "image/picture_file.h"

namespace quorvel {

TState::TState() {
  Image2.Hint = "How many colors";
  Image2.Cursor = TCursor::crHandPoint;
  Image2.Enabled = false;
  Image4.Cursor = TCursor::crCross;
  Image4.Enabled = false;
  Button2.Enabled = false;
  Button3.Enabled = false;
  ButtonPreview.Enabled = false;
  ButtonExport.Enabled = false;
  ButtonFit.Enabled = false;
  ButtonSaveFit.Enabled = false;
  ButtonLines.Enabled = false;
  OpenDialog1.Filter = PictureFilter;
}

} // namespace quorvel
