/*
 * Sets the window model's starting state beyond its member initialisers. It puts hover hints on
 * the count strip, row palettes, colour map, replacement colour and RadioGroup3, a hand cursor on
 * Image2 and a cross on Image4, and the picture filter on the open dialog. It disables Image2,
 * Image4 and seven command buttons.
 */
#include "window/working_state.h"

#include "image/picture_file.h"

namespace quorvel {

TState::TState() {
  // Tooltips that say what a click does where the window does not show it.
  Image2.Hint = "How many colors\nA click shows the picture as analysed, with every row of as "
                "many colours as the row clicked blacked out";
  Image4.Hint = "Each row's colours. A left click marks the colour for the colour map in the "
                "cells that hold it (of its row or of every row, as \"change\" says), or "
                "unmarks it; a right click makes it the replacement colour";
  Image5.Hint = "The colour map for player/missile graphics: each cell where a left click on a "
                "swatch of the row palettes marked a colour, in that colour, with a digit where "
                "several are marked. \"Save Color Map\" saves it";
  Image6.Hint = "The replacement colour: in the picture, the marked colours give way to it. A "
                "right click on a swatch of the row palettes chooses it";
  RadioGroup3.Hint = "Where a left click on a swatch marks its colour: \"row\", in the cells of "
                     "the swatch's row; \"rows\", in the cells of every row";
  Image2.Cursor = TCursor::crHandPoint;
  Image2.Enabled = false;
  Image4.Cursor = TCursor::crCross;
  Image4.Enabled = false;
  // Button1, Button4 and Button5 are not touched here, so they keep whatever Enabled state TButton
  // gives them.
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
