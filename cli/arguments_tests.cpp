#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::cli {
namespace {

const std::vector<TOptionDef> Options{
    {{"--invers"}, true},
    {{"--rows"}, false},
    {{"-o", "--output"}, true},
};

struct TParseCase {
  std::vector<std::string> Arguments;
  std::string Error; // empty when the arguments parse
  std::string Invers;
  bool Rows = false;
  std::string Output;
  std::vector<std::string> Positional;
};

// Options and positional arguments mix freely; a value follows its option or its "="; one dash
// works like two; "--" makes everything after it positional; the last value given counts.
TEST(Arguments, TableOfCommandLines) {
  const std::vector<TParseCase> Cases{
      {{"a.bmp", "--rows", "b.bmp"}, "", "", true, "", {"a.bmp", "b.bmp"}},
      {{"--invers", "eq5", "a.bmp"}, "", "eq5", false, "", {"a.bmp"}},
      {{"--invers=gt4", "-rows"}, "", "gt4", true, "", {}},
      {{"-invers", "eq5", "--invers=gt4"}, "", "gt4", false, "", {}},
      {{"-o", "x.png", "a.mic"}, "", "", false, "x.png", {"a.mic"}},
      {{"--output=", "a.mic"}, "", "", false, "", {"a.mic"}},
      {{"--", "--rows", "-"}, "", "", false, "", {"--rows", "-"}},
      {{"--bogus"}, "Unknown option 'bogus'.", "", false, "", {}},
      {{"a.bmp", "--invers"}, "Missing value after '--invers'.", "", false, "", {}},
      {{"--rows=1"}, "Unexpected value after '--rows'.", "", false, "", {}},
  };
  for (const TParseCase& Case : Cases) {
    std::string Line;
    for (const std::string& Argument : Case.Arguments)
      Line += Argument + " ";
    SCOPED_TRACE(Line);
    TArguments Parsed;
    std::string Error;
    EXPECT_EQ(Parsed.Parse(Case.Arguments, Options, Error), Case.Error.empty());
    EXPECT_EQ(Error, Case.Error);
    if (!Case.Error.empty())
      continue;
    EXPECT_EQ(Parsed.Value("--invers").value_or(""), Case.Invers);
    EXPECT_EQ(Parsed.IsSet("--rows"), Case.Rows);
    EXPECT_EQ(Parsed.Value("-o").value_or(""), Case.Output);
    EXPECT_EQ(Parsed.IsSet("--output"), Parsed.IsSet("-o"));
    EXPECT_EQ(Parsed.Positional(), Case.Positional);
  }
}

} // namespace
} // namespace quorvel::cli
