#pragma once

// The ways the fit dithers a row, chosen in one table (dithering.cpp): a new way is a file
// holding its function and one entry there.

#include "fit/fit.h"
#include "fit/row_colors.h"

#include <limits>
#include <vector>

namespace quorvel::fit {

// Dithers one row. Plan comes in as Undithered.Plan, the row's colours and cells fitted
// without dithering, and leaves with the pixels dithered (the fit settles the row afterwards).
// Carry is the error that reaches the row's first line from the row above; the error the row's
// last line passes on goes into Below, which comes in as zeros.
using TDitherRow = void (*)(const TRowWork& W, const TAssignment& Undithered, TRowPlan& Plan,
                            const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below);

struct TDitherMethod {
  TFitDither Choice;
  // Whether the undithered colours are also sought as medoids, where the undithered row is
  // what shows: a diffused row is judged by its mixtures instead.
  bool SeeksMedoids;
  // Whether the rows need the target seen from a little way off (TRowWork::Smooth).
  bool NeedsSmooth;
  TDitherRow Dither;
  // What the row's colours are refined for (Polish), where the row's colours are chosen
  // undithered: the error the dithered row really leaves. None where the method seeks its
  // colours itself.
  TJudge Judge;
};

const TDitherMethod& DitherMethod(TFitDither Choice);

void DitherNone(const TRowWork& W, const TAssignment& Undithered, TRowPlan& Plan,
                const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below);
void DitherOrdered(const TRowWork& W, const TAssignment& Undithered, TRowPlan& Plan,
                   const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below);
void DitherDiffusion(const TRowWork& W, const TAssignment& Undithered, TRowPlan& Plan,
                     const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below);

// How far the ordered-dithered row looks from its target from a little way off.
float OrderedError(const TRowWork& W, const TAssignment& Assigned);

// How far the row looks from the target from a little way off: both low-passed over the row and
// the lines just above it. Where the cost comes to Bound or more, it may stop there and answer
// any figure of at least Bound.
float LowPassCost(const TRowWork& W, const TRowPlan& Plan,
                  float Bound = std::numeric_limits<float>::infinity());

// How far a row that shows the colours Shown (values, halved) looks from the target from a
// little way off, as LowPassCost.
float LowPassCost(const TRowWork& W, const std::array<int, RowPixels>& Shown,
                  float Bound = std::numeric_limits<float>::infinity());

// The colour a player shows on each cell-line of a row (line by line, a cell each) where the
// playfield shows its background; -1 where none does.
using TCellLineCover = std::array<int, LinesPerRow * Columns>;

// Brings a dithered row closer to its target from a little way off: pixel by pixel, each
// trying the other colours Allowed gives its cell (in the plan's colours), round after round
// while any change lowers the low-passed error. Keeps what settles the row as it is: every
// colour's rank and its two pixels at least, the colours on the first line, and the pixels
// that show their colour as they are. With Cover, a pixel in the background colour shows the
// player's colour where one covers its cell-line. Whether any pixel changed.
bool RefineNear(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Allowed,
                const TCellLineCover* Cover = nullptr);

// The colours each cell of a settled row may take while RefineNear refines it, so that it
// stays settled: all the row's colours, but with five, the one of the two rarest that the cell
// does not hold.
TCellMasks SettledMasks(const TRowPlan& Plan);

// Sets the lines above the row, Above of them (up to SeamLines, the last line last), as the
// target has them and as they are shown, and with them the target seen from a little way off.
void SeeNear(TRowWork& W, const TRgbF* AboveTarget, const TRgbF* AboveShown, int Above);

// The plan's colour of Allowed (a mask over its colours) nearest to Lab; the first of them
// when Allowed holds none.
int NearestLab(const TPaletteModel& Palette, const TRowPlan& Plan, const TLab& Lab,
               unsigned Allowed);

} // namespace quorvel::fit
