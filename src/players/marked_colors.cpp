/*
 * Places marked colours on the players and missiles of each row, then reports the result as text.
 * PlaceMarkedColors first carries each row's lines from the line above with bits cleared. It finds
 * for each mark the fewest player and missile windows that cover its cells and gives them free
 * player numbers. It sets bits only where the reference holds the colour, and collects placed
 * channels, or a reason where a mark did not fit. PlayersReportText turns the placed rows into one
 * line of channels and cell runs per row.
 */
#include "players/player_placement.h"

#include "files/file_services.h"
#include "report/report.h"

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

using atari::Columns;
using atari::LinesPerRow;

// Windows that cover a colour's cells: players (8 cells) and missiles (2), each missile in the
// colour of its own player, so a colour takes as many players with their missiles as the more
// numerous of the two.
struct TCover {
  std::vector<int> Players, Missiles;
  int Channels() const { return int(std::max(Players.size(), Missiles.size())); }
};

// The cover of the sorted Cells from Index on with the fewest channels, at most Limit; none
// (Players and Missiles both larger than Limit) where there is none.
void CoverFrom(const std::vector<int>& Cells, std::size_t Index, int Limit, TCover& Current,
               TCover& Best, bool& Found) {
  // Pushing a window never lowers Channels(), so a branch over Limit, or no better than the best
  // found, cannot improve.
  if (Current.Channels() > Limit || (Found && Current.Channels() >= Best.Channels()))
    return;
  // Every cell is covered: because of the prune above, Current has fewer channels than any earlier
  // Best.
  if (Index == Cells.size()) {
    Best = Current;
    Found = true;
    return;
  }
  const int First = Cells[Index];
  // The index of the first cell the window from First leaves uncovered: for cells {3,5,12} with
  // First 3 and width 8, cells 3 and 5 fall in 3..10, so it returns 2.
  const auto Skip = [&](int Width) {
    std::size_t Next = Index;
    while (Next < Cells.size() && Cells[Next] < First + Width)
      ++Next;
    return Next;
  };
  // A missile first where it takes every cell left, a player first otherwise.
  for (int Width : {atari::PlayerCells, atari::MissileCells}) {
    std::vector<int>& Windows = Width == atari::PlayerCells ? Current.Players : Current.Missiles;
    // A window is pulled left to stay inside the row and still covers First: at First Columns-1, a
    // player starts at Columns-8.
    Windows.push_back(std::min(First, Columns - Width));
    CoverFrom(Cells, Skip(Width), Limit, Current, Best, Found);
    Windows.pop_back();
  }
}

std::string Hex(std::uint8_t Value) {
  return "$" + IntToHex(Value, 2);
}

} // namespace

TMarkedPlacement PlaceMarkedColors(const std::vector<TMarkedColor>& Marks,
                                   const std::vector<std::uint8_t>& Reference) {
  TMarkedPlacement Result;
  // Rows whose lines run past the reference are skipped below.
  const int Lines = std::min(atari::Lines, int(Reference.size() / atari::Pixels));
  for (int Row = 0; Row < atari::Rows; ++Row) {
    const int Top = Row * LinesPerRow;
    for (int Y = std::max(Top, 1); Y < Top + LinesPerRow; ++Y) {
      TPlayerLine& Line = Result.Layer.Lines[std::size_t(Y)];
      Line = Result.Layer.Lines[std::size_t(Y - 1)];
      Line.PlayerBits.fill(0);
      Line.MissileBits.fill(0);
    }
    std::vector<const TMarkedColor*> InRow;
    for (const TMarkedColor& Mark : Marks)
      if (Mark.Row == Row && !Mark.Cells.empty())
        InRow.push_back(&Mark);
    // The carry above still applies to a skipped row, so its players keep colour and place.
    if (InRow.empty() || Top + LinesPerRow > Lines)
      continue;
    // The narrowest marks first: they need the fewest players.
    std::stable_sort(InRow.begin(), InRow.end(), [](const TMarkedColor* A, const TMarkedColor* B) {
      const auto Span = [](const TMarkedColor* M) {
        return *std::max_element(M->Cells.begin(), M->Cells.end()) -
               *std::min_element(M->Cells.begin(), M->Cells.end());
      };
      return Span(A) < Span(B);
    });
    // The previous row's last line, already written by the loop; an empty line for row 0.
    const TPlayerLine Above = Top > 0 ? Result.Layer.Lines[std::size_t(Top - 1)] : TPlayerLine{};
    std::array<bool, atari::Players> Taken{};
    // Channels still free in the row, shared by all of its marks.
    int Left = atari::Players;
    TPlacedRow Placed;
    Placed.Row = Row;
    for (const TMarkedColor* Mark : InRow) {
      std::vector<int> Cells = Mark->Cells;
      std::sort(Cells.begin(), Cells.end());
      Cells.erase(std::unique(Cells.begin(), Cells.end()), Cells.end());
      std::erase_if(Cells, [](int C) { return C < 0 || C >= Columns; });
      if (Cells.empty())
        continue;
      const std::uint8_t Color = Mark->Color & atari::ColorBits;
      TCover Current, Cover;
      bool Found = false;
      // Found stays false where no cover fits in atari::Players channels.
      CoverFrom(Cells, 0, atari::Players, Current, Cover, Found);
      if (!Found || Cover.Channels() > Left) {
        std::string Why = "row " + TwoDigits(std::uint8_t(Row)) + ": colour " + Hex(Color) +
                          " marked in cells " + std::to_string(Cells.front()) + "-" +
                          std::to_string(Cells.back()) + " was not placed: ";
        if (Left == 0)
          Why += "no player or missile is left in the row";
        else
          Why += "it needs " + (Found ? std::to_string(Cover.Channels()) : "more than 4") +
                 " players with their missiles, " + std::to_string(Left) + " left";
        Result.Unplaced.push_back(Why);
        continue;
      }
      Left -= Cover.Channels();
      for (int I = 0; I < Cover.Channels(); ++I) {
        // The player that held the colour on the line above keeps it.
        int N = -1;
        // Left is never below the channels still to place, so the second loop always finds a free
        // player.
        for (int Q = 0; Q < atari::Players && N < 0; ++Q)
          if (!Taken[std::size_t(Q)] && (Above.Colors[std::size_t(Q)] & atari::ColorBits) == Color)
            N = Q;
        for (int Q = 0; Q < atari::Players && N < 0; ++Q)
          if (!Taken[std::size_t(Q)])
            N = Q;
        Taken[std::size_t(N)] = true;
        // With Players {3} and Missiles {20, 30}, channel 0 gets player 3 with missile 20, and
        // channel 1 gets only missile 30.
        const int PlayerCell = I < int(Cover.Players.size()) ? Cover.Players[std::size_t(I)] : -1;
        const int MissileCell =
            I < int(Cover.Missiles.size()) ? Cover.Missiles[std::size_t(I)] : -1;
        TPlacedChannel Channel{N, Color, PlayerCell, MissileCell, {}, {}};
        for (int Y = Top; Y < Top + LinesPerRow; ++Y) {
          TPlayerLine& Line = Result.Layer.Lines[std::size_t(Y)];
          Line.Colors[std::size_t(N)] = Color;
          if (PlayerCell >= 0)
            Line.PlayerCell[std::size_t(N)] = PlayerCell;
          if (MissileCell >= 0)
            Line.MissileCell[std::size_t(N)] = MissileCell;
        }
        for (int Cell : Cells) {
          // A cell inside both windows is shown by the player.
          const bool ByPlayer =
              PlayerCell >= 0 && Cell >= PlayerCell && Cell < PlayerCell + atari::PlayerCells;
          const bool ByMissile = !ByPlayer && MissileCell >= 0 && Cell >= MissileCell &&
                                 Cell < MissileCell + atari::MissileCells;
          if (!ByPlayer && !ByMissile)
            continue;
          bool Shows = false;
          // A bit is set only on lines where some pixel of the cell holds the colour in the
          // reference. Player cell PlayerCell+2 sets 0x20; missile offsets 0 and 1 set 0x02 and
          // 0x01.
          for (int Y = Top; Y < Top + LinesPerRow; ++Y) {
            bool Holds = false;
            for (int X = Cell * atari::CellPixels; X < (Cell + 1) * atari::CellPixels; ++X)
              Holds = Holds || (Reference[std::size_t(Y) * atari::Pixels + std::size_t(X)] &
                                atari::ColorBits) == Color;
            if (!Holds)
              continue;
            Shows = true;
            TPlayerLine& Line = Result.Layer.Lines[std::size_t(Y)];
            if (ByPlayer)
              Line.PlayerBits[std::size_t(N)] |= std::uint8_t(0x80 >> (Cell - PlayerCell));
            else
              Line.MissileBits[std::size_t(N)] |= std::uint8_t(0x02 >> (Cell - MissileCell));
          }
          if (Shows)
            (ByPlayer ? Channel.PlayerCells : Channel.MissileCells).push_back(Cell);
        }
        // A channel that showed nothing is left out of the report, though its colour and windows
        // stay written on the lines.
        if (!Channel.PlayerCells.empty() || !Channel.MissileCells.empty())
          Placed.Channels.push_back(std::move(Channel));
      }
    }
    std::sort(Placed.Channels.begin(), Placed.Channels.end(),
              [](const TPlacedChannel& A, const TPlacedChannel& B) { return A.Number < B.Number; });
    if (!Placed.Channels.empty())
      Result.Rows.push_back(std::move(Placed));
  }
  return Result;
}

namespace {

// "12-19" or "3,5-6": the cells as runs.
std::string CellRuns(const std::vector<int>& Cells) {
  std::string Text;
  // Cells must be sorted: {3,5,6} gives "3,5-6".
  for (std::size_t I = 0; I < Cells.size();) {
    std::size_t J = I;
    while (J + 1 < Cells.size() && Cells[J + 1] == Cells[J] + 1)
      ++J;
    Text += (Text.empty() ? "" : ",") + std::to_string(Cells[I]);
    if (J > I)
      Text += "-" + std::to_string(Cells[J]);
    I = J + 1;
  }
  return Text;
}

} // namespace

std::string PlayersReportText(const std::vector<TPlacedRow>& Rows) {
  // No rows give no text at all, not even the heading.
  if (Rows.empty())
    return "";
  TReportLines Report;
  Report.Line("");
  Report.Line("Colours on players (P) and missiles (M), with their cells, in row:");
  for (const TPlacedRow& Row : Rows) {
    std::string Line;
    const auto Add = [&](char Kind, const TPlacedChannel& C, const std::vector<int>& Cells) {
      if (!Cells.empty())
        Line += (Line.empty() ? "" : " ") + std::string(1, Kind) + std::to_string(C.Number) + "=" +
                IntToHex(C.Color, 2) + ":" + CellRuns(Cells);
    };
    for (const TPlacedChannel& C : Row.Channels) {
      Add('P', C, C.PlayerCells);
      Add('M', C, C.MissileCells);
    }
    Report.Line(TwoDigits(std::uint8_t(Row.Row)) + "> " + Line);
  }
  return std::move(Report).Text();
}

} // namespace quorvel
