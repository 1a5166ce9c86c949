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

enum class TFruit { Apple, Pear, Plum };
struct TFruitWords {
  TFruit Choice;
  const char* Word;
};
constexpr TFruitWords FruitWords[] = {
    {TFruit::Apple, "apple"}, {TFruit::Pear, "pear"}, {TFruit::Plum, "plum"}};

// A choice is looked up by its word in its table, whatever order a command lists the words in;
// the error names them in that order.
TEST(Arguments, ChooseWordTakesTheTablesWordsInTheCommandsOrder) {
  const std::vector<TFruit> Order{TFruit::Plum, TFruit::Apple, TFruit::Pear};
  EXPECT_EQ(WordList(ChoiceWords(FruitWords)), "apple|pear|plum");
  EXPECT_EQ(WordList(ChoiceWords(FruitWords, Order)), "plum|apple|pear");
  struct TCase {
    std::vector<std::string> Arguments;
    TFruit Chosen;
    std::string Error;
  };
  const TCase Cases[] = {
      {{"--fruit", "pear"}, TFruit::Pear, ""},
      {{"--fruit=plum"}, TFruit::Plum, ""},
      {{}, TFruit::Apple, ""},
      {{"--fruit", "Pear"}, TFruit::Apple, "--fruit takes plum, apple or pear, not \"Pear\""},
  };
  for (const TCase& Case : Cases) {
    TArguments Parsed;
    std::string Error;
    ASSERT_TRUE(Parsed.Parse(Case.Arguments, {{{"--fruit"}, true}}, Error));
    TFruit Fruit = TFruit::Apple;
    EXPECT_EQ(ChooseWord(Parsed, "--fruit", FruitWords, Fruit, Error, Order), Case.Error.empty());
    EXPECT_EQ(Fruit, Case.Chosen);
    EXPECT_EQ(Error, Case.Error);
  }
}

} // namespace
} // namespace quorvel::cli
