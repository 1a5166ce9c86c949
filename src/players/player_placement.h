#pragma once

// Colours a row's playfield cannot show, moved to players and missiles under it. A player at
// quadruple width covers 8 cells of a line and a missile 2, in the colour of its player; they
// show only where the playfield shows its background (COLBK). So a cell-line a player covers
// shows the player's colour in every pixel drawn with pair 00, and the background colour there
// has to come from another register that holds the same value.

#include "atari/screen_data.h"
#include "atari/screen_match.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// One player and its missile in one row: their colour (COLPMn) and the cells they cover on
// any line of the row. A player's window is cells PlayerCell to PlayerCell + 7, a missile's
// MissileCell and the next; -1 where the row does not use it.
struct TPlacedChannel {
  int Number = 0; // 0-3: player n and missile n
  std::uint8_t Color = 0;
  int PlayerCell = -1;
  int MissileCell = -1;
  // The cells of the row where the player, and where the missile, shows on at least one line.
  std::vector<int> PlayerCells;
  std::vector<int> MissileCells;
};

// The players and missiles of one row, as the report names them.
struct TPlacedRow {
  int Row = 0;
  std::vector<TPlacedChannel> Channels;
};

struct TPlacement {
  // The playfield's files with the rows that got players drawn anew, and the layer.
  TScreenData Data;
  // Rows with players, from the top.
  std::vector<TPlacedRow> Rows;
  // The Atari pixels of the lines the data cover that the data files with the layer show in
  // their own colour, and where the others are.
  TScreenMatch Match;
};

// Where the playfield Data (lines 0 to Data.Lines - 1, no players) does not show every pixel
// of a row in the colour Wanted gives it (192 colour values a line, as WantedCodes makes
// them), that row is drawn anew with players and missiles carrying the colours it cannot
// show, and kept so where it then loses fewer pixels. Rows the playfield shows exactly stay
// byte for byte as they are; where all do, the result is Data itself with an empty layer.
// Only Atari pixels 0 to Width - 1 of a line are compared (a narrower picture's).
TPlacement PlacePlayers(const TScreenData& Data, const std::vector<std::uint8_t>& Wanted,
                        int Width = atari::Pixels);

// The colour map's marks made into players: for each row, colours with the cells marked for
// them. A marked cell shows its colour on the lines of the cell where Reference (192 colour
// values a line, the picture before the marked colours were replaced) has it, wherever the
// playfield shows the background there.
struct TMarkedColor {
  int Row = 0;
  std::uint8_t Color = 0;
  std::vector<int> Cells; // 0-47, any order
};

struct TMarkedPlacement {
  TPlayerLayer Layer;
  std::vector<TPlacedRow> Rows;
  // Why each mark that found no player or missile could not be placed, one line each.
  std::vector<std::string> Unplaced;
};

TMarkedPlacement PlaceMarkedColors(const std::vector<TMarkedColor>& Marks,
                                   const std::vector<std::uint8_t>& Reference);

// The report's section: per row with players, each player's and missile's colour and cells.
// Empty where no row has any. Lines ended by CR LF.
std::string PlayersReportText(const std::vector<TPlacedRow>& Rows);

} // namespace quorvel
