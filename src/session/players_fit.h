#pragma once

// The fit with players and missiles, held to the screen the viewer shows: the data files the
// row-by-row conversion makes of the playfield, with the fit's layer over them.

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "fit/fit.h"
#include "players/player_placement.h"
#include "rows/row_conversion.h"

namespace quorvel {

struct TPlayersFit {
  TFitResult Fitted;
  // The conversion of Fitted.Playfield, and the screen it makes with Fitted.Players.
  TRowsConversion Rows;
  TAtariScreen Screen;
  TRegisterSchedule Schedule;
  // Whether the viewer shows Fitted.Picture exactly on Screen; false only where even the rows
  // without players do not fit, which the caller refuses.
  bool Exact = false;
};

// Fits Picture with Options.Players on. Rows the players bring no closer (pixel by pixel, or
// low-passed where dithered), and rows whose lines the viewer cannot show with their players
// (their writes find no room), go back to the fit without players, until it shows every line.
// Where no row keeps any, or the fit without players is as close, the result is the fit
// without players, byte for byte: Fitted.Players is then empty and Rows converts
// Fitted.Picture.
TPlayersFit FitWithPlayers(const TBitmap& Picture, const TFitOptions& Options);

// The screen Playfield's row-by-row conversion makes with Layer over it, and whether the
// viewer shows Picture exactly on it.
bool PlayersShowExactly(const TBitmap& Picture, const TBitmap& Playfield, const TPlayerLayer& Layer,
                        TRowsConversion& Rows, TAtariScreen& Screen, TRegisterSchedule& Schedule);

// The rows of Layer with players, as the report names them.
std::vector<TPlacedRow> PlacedRows(const TPlayerLayer& Layer);

} // namespace quorvel
