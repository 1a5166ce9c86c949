#include "session/players_fit.h"

#include "atari/screen_match.h"
#include "color/lab.h"

#include <array>
#include <optional>
#include <set>

namespace quorvel {

namespace {

// Each row's delta-E summed over its pixels, shown against the picture: pixel by pixel, or
// for a dithered fit both low-passed, as the eye sees its mixtures.
std::array<double, atari::Rows> RowErrors(const TFitResult& F, const std::vector<TRgbF>& Shown,
                                          bool Mixed) {
  const std::vector<TRgbF> Seen = Mixed ? LowPass(Shown, atari::Pixels, atari::Lines) : Shown;
  const std::vector<TRgbF> Target =
      Mixed ? LowPass(F.Target, atari::Pixels, atari::Lines) : F.Target;
  std::array<double, atari::Rows> Sum{};
  for (std::size_t I = 0; I < Seen.size(); ++I)
    Sum[I / (std::size_t(atari::Pixels) * atari::LinesPerRow)] +=
        DeltaE(RgbToLab(Target[I]), RgbToLab(Seen[I]));
  return Sum;
}

double Mean(const std::array<double, atari::Rows>& Rows) {
  double Sum = 0;
  for (const double Row : Rows)
    Sum += Row;
  return Sum / (double(atari::Pixels) * atari::Lines);
}

} // namespace

bool PlayersShowExactly(const TBitmap& Picture, const TBitmap& Playfield, const TPlayerLayer& Layer,
                        TRowsConversion& Rows, TAtariScreen& Screen, TRegisterSchedule& Schedule) {
  Rows = ConvertRows(Playfield, TConvertOptions{});
  if (!Rows.Complete())
    return false;
  TScreenData Data = Rows.ScreenData();
  Data.Players = Layer;
  Screen = BuildAtariScreen(Data);
  Schedule = ScheduleRegisters(Screen);
  return ViewerShowsExactly(Picture, Screen, Schedule);
}

std::vector<TPlacedRow> PlacedRows(const TPlayerLayer& Layer) {
  std::vector<TPlacedRow> Rows;
  for (int Row = 0; Row < atari::Rows; ++Row) {
    TPlacedRow Placed{Row, {}};
    for (int P = 0; P < atari::Players; ++P) {
      TPlacedChannel Channel;
      Channel.Number = P;
      std::set<int> PlayerCells, MissileCells;
      for (int L = 0; L < atari::LinesPerRow; ++L) {
        const TPlayerLine& Line = Layer.Lines[std::size_t(Row * atari::LinesPerRow + L)];
        for (int C = 0; C < atari::Columns; ++C) {
          const int Bit = C - Line.PlayerCell[std::size_t(P)];
          if (Bit >= 0 && Bit < atari::PlayerCells &&
              (Line.PlayerBits[std::size_t(P)] & (0x80 >> Bit)) != 0)
            PlayerCells.insert(C);
          const int MissileBit = C - Line.MissileCell[std::size_t(P)];
          if (MissileBit >= 0 && MissileBit < atari::MissileCells &&
              (Line.MissileBits[std::size_t(P)] & (0x02 >> MissileBit)) != 0)
            MissileCells.insert(C);
        }
        if (!PlayerCells.empty() || !MissileCells.empty()) {
          Channel.Color = Line.Colors[std::size_t(P)];
          Channel.PlayerCell = PlayerCells.empty() ? -1 : Line.PlayerCell[std::size_t(P)];
          Channel.MissileCell = MissileCells.empty() ? -1 : Line.MissileCell[std::size_t(P)];
        }
      }
      if (PlayerCells.empty() && MissileCells.empty())
        continue;
      Channel.PlayerCells.assign(PlayerCells.begin(), PlayerCells.end());
      Channel.MissileCells.assign(MissileCells.begin(), MissileCells.end());
      Placed.Channels.push_back(std::move(Channel));
    }
    if (!Placed.Channels.empty())
      Rows.push_back(std::move(Placed));
  }
  return Rows;
}

TPlayersFit FitWithPlayers(const TBitmap& Picture, const TFitOptions& Options) {
  TPlayersFit Result;
  Result.Fitted = Fit(Picture, Options);
  TFitResult& F = Result.Fitted;
  // Whether F is the fit without players, settled for the larger budget.
  bool Plain = F.Players.Empty();
  TFitOptions Without = Options;
  Without.Players = false;
  // A dithered row whose players bring it no closer from a little way off (its mixtures can
  // lose what the dithering won) goes without them; and settled for the smaller budget players
  // leave, a dithered fit's rows may lose more than the players bring: the fit without them is
  // kept where it is as close. Undithered, a player only ever takes pixels it brings closer.
  // (The figure against the picture as it is would not do there: it counts a drawing's colours
  // that the fit takes as the Atari's own as missed.)
  const bool Mixed = Options.Dither != TFitDither::None;
  // The fit without players, where it was made: the same picture and options fit the same.
  std::optional<TFitResult> Other;
  if (!Plain && Mixed) {
    const std::array<double, atari::Rows> With = RowErrors(F, F.ShownRgb, Mixed);
    const std::array<double, atari::Rows> Bare = RowErrors(F, F.PlainRgb, Mixed);
    for (int Row = 0; Row < atari::Rows; ++Row)
      if (With[std::size_t(Row)] >= Bare[std::size_t(Row)])
        DropPlayers(F, Row);
    Other = Fit(Picture, Without);
    if (F.Players.Empty() ||
        Mean(RowErrors(*Other, Other->ShownRgb, Mixed)) <= Mean(RowErrors(F, F.ShownRgb, Mixed))) {
      F = std::move(*Other);
      Other.reset();
      Plain = true;
    }
  }
  // Each round, the rows of the lines the viewer gets wrong go back to the fit without their
  // players; where such a line's row has none, the players of the rows beside it took its
  // room. The rows' playfield stays as it was, so the rows kept stay as they are.
  while (!F.Players.Empty()) {
    Result.Exact = PlayersShowExactly(F.Picture, F.Playfield, F.Players, Result.Rows, Result.Screen,
                                      Result.Schedule);
    if (Result.Exact)
      break;
    const TScreenMatch Match = MatchCodes(RenderViewerCodes(Result.Screen, Result.Schedule),
                                          WantedCodes(F.Picture), atari::Lines);
    std::set<int> Dropped;
    for (const TLostLine& Lost : Match.Lost) {
      const int Row = Lost.Line / atari::LinesPerRow;
      if (F.Players.RowShowsAny(Row)) {
        Dropped.insert(Row);
        continue;
      }
      for (const int Beside : {Row - 1, Row + 1})
        if (Beside >= 0 && Beside < atari::Rows && F.Players.RowShowsAny(Beside))
          Dropped.insert(Beside);
    }
    // A fault no row's players explain (the data files themselves): no players at all.
    if (Dropped.empty())
      for (int Row = 0; Row < atari::Rows; ++Row)
        Dropped.insert(Row);
    for (const int Row : Dropped)
      DropPlayers(F, Row);
  }
  if (F.Players.Empty() && !Plain)
    F = Other ? std::move(*Other) : Fit(Picture, Without);
  if (F.Players.Empty()) {
    Result.Rows = ConvertRows(F.Picture, TConvertOptions{});
    if (!Result.Rows.Complete())
      return Result;
    Result.Screen = BuildAtariScreen(Result.Rows.ScreenData());
    Result.Schedule = ScheduleRegisters(Result.Screen);
    Result.Exact = ViewerShowsExactly(F.Picture, Result.Screen, Result.Schedule);
  }
  F.MeanDeltaE = MeanDeltaE(F.Target, F.ShownRgb, atari::Pixels, atari::Lines);
  return Result;
}

} // namespace quorvel
