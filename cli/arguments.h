#pragma once

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel::cli {

// One option a command accepts: every name it goes by ("--rows", "-h", "--help") and whether
// a value follows it ("--invers gt4" or "--invers=gt4"). A single dash before a word works like
// two ("-rows"), as it always has.
struct TOptionDef {
  std::vector<std::string> Names;
  bool TakesValue = false;
};

// The arguments of one command, options and positional arguments in any order; "--" ends the
// options. An option given twice keeps its last value.
class TArguments {
public:
  // Parses Arguments against Options; false with Error set for an unknown option, a value
  // missing or one given to an option that takes none.
  bool Parse(const std::vector<std::string>& Arguments, const std::vector<TOptionDef>& Options,
             std::string& Error);

  // Asked by any one of the option's names.
  bool IsSet(const std::string& Name) const;
  std::optional<std::string> Value(const std::string& Name) const;
  const std::vector<std::string>& Positional() const { return FPositional; }

private:
  const TOptionDef* Find(const std::string& Name) const;

  std::vector<TOptionDef> FOptions;
  std::map<std::string, std::string> FValues; // by the option's first name
  std::vector<std::string> FPositional;
};

// A choice among fixed words: Index becomes the index of the option's value in Words (and stays
// as it is when the option is not given); otherwise Error names the words and it answers false.
bool Choose(const TArguments& Parsed, const std::string& Option,
            const std::vector<std::string>& Words, int& Index, std::string& Error);

// The words of a choice's table (entries of a Choice and its Word) in the order a command lists
// them: Order, or the table's own when Order is empty.
template <class TTable,
          class TChoice = std::remove_cvref_t<decltype(std::declval<const TTable&>()[0].Choice)>>
std::vector<std::string> ChoiceWords(const TTable& Table, const std::vector<TChoice>& Order = {}) {
  std::vector<std::string> Words;
  if (Order.empty()) {
    for (const auto& Entry : Table)
      Words.push_back(Entry.Word);
    return Words;
  }
  for (const TChoice Choice : Order)
    for (const auto& Entry : Table)
      if (Entry.Choice == Choice)
        Words.push_back(Entry.Word);
  return Words;
}

// "none|ordered|diffusion": the words as the usage lines list them.
std::string WordList(const std::vector<std::string>& Words);

// Choose with the words of a table, listed in Order as ChoiceWords has them.
template <class TTable, class TChoice>
bool ChooseWord(const TArguments& Parsed, const std::string& Option, const TTable& Table,
                TChoice& Choice, std::string& Error, const std::vector<TChoice>& Order = {}) {
  std::vector<TChoice> Choices = Order;
  if (Choices.empty())
    for (const auto& Entry : Table)
      Choices.push_back(Entry.Choice);
  int Index = -1;
  if (!Choose(Parsed, Option, ChoiceWords(Table, Choices), Index, Error))
    return false;
  if (Index >= 0)
    Choice = Choices[std::size_t(Index)];
  return true;
}

} // namespace quorvel::cli
