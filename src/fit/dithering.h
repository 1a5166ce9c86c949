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

// Sets the lines above the row, Above of them (up to SeamLines, the last line last), as the
// target has them and as they are shown, and with them the target seen from a little way off.
void SeeNear(TRowWork& W, const TRgbF* AboveTarget, const TRgbF* AboveShown, int Above);

// The plan's colour of Allowed (a mask over its colours) nearest to Lab; the first of them
// when Allowed holds none.
int NearestLab(const TPaletteModel& Palette, const TRowPlan& Plan, const TLab& Lab,
               unsigned Allowed);

} // namespace quorvel::fit
