#pragma once

// Players and missiles in the fit: up to four more colours in a row, each on a player (8 cells
// wide) and its missile (2 cells), shown where the playfield shows its background pair. They
// go where the row's own colours serve the picture worst.

#include "atari/player_layer.h"
#include "fit/row_plan.h"

#include <array>

namespace quorvel::fit {

// One row's players and missiles and what each of its Atari pixels then shows.
struct TRowPlayers {
  std::array<TPlayerLine, LinesPerRow> Lines{};
  // The value (halved) each pixel shows: its colour in the plan, or the colour of the player
  // that covers it where the plan gives it the background.
  std::array<int, RowPixels> Shown{};
  bool Any = false;
};

// Places players and missiles over a settled row. Pixels that show a player's colour take the
// row's background colour in Plan; the row keeps its colours and their ranking, so its
// registers, and the budget the row was settled for, stay as they were. Above is the last line
// of the row above: a player that keeps its colour and position from there costs no write. The
// first row's players are set in vertical blank, where every write finds room. A dithered row
// is judged by the mixtures of its cells' colours, not pixel by pixel.
TRowPlayers AddRowPlayers(const TRowWork& W, TRowPlan& Plan, const TPlayerLine& Above,
                          bool FirstRow, bool Dithered);

} // namespace quorvel::fit
