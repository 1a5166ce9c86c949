#pragma once

#include <map>
#include <optional>
#include <string>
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

} // namespace quorvel::cli
