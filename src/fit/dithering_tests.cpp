// Every way of dithering the command line and the window offer has its method in the fit's
// table.

#include "fit/dithering.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvel::fit {
namespace {

TEST(Dithering, EveryWordHasItsMethodAndNamesOneChoice) {
  std::set<std::string> Words;
  for (const TDitherWords& Entry : DitherWords) {
    SCOPED_TRACE(Entry.Word);
    EXPECT_EQ(DitherMethod(Entry.Choice).Choice, Entry.Choice);
    EXPECT_TRUE(Words.insert(Entry.Word).second);
  }
  // Only a way that mixes colours judges a row from a little way off.
  EXPECT_FALSE(DitherMethod(TFitDither::None).NeedsSmooth);
}

} // namespace
} // namespace quorvel::fit
