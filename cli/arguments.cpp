/*
 * Parses a command's arguments against a table of option definitions, keeping each option's value
 * under the option's first name and collecting everything else as positional arguments. IsSet and
 * Value take any of an option's names and resolve it through Find to that first name, so "-o" and
 * "--output" answer alike. Parse must run before any lookup, since it replaces the table and
 * clears earlier results. Choose and WordList build on Value to turn a value into an index among
 * fixed words and to format those words for usage lines.
 */
#include "arguments.h"

#include <algorithm>

namespace quorvel::cli {

// Linear search that answers the first definition listing Name. The pointer points into FOptions
// and stays valid only until the next Parse replaces that table.
const TOptionDef* TArguments::Find(const std::string& Name) const {
  for (const TOptionDef& Option : FOptions)
    if (std::find(Option.Names.begin(), Option.Names.end(), Name) != Option.Names.end())
      return &Option;
  return nullptr;
}

bool TArguments::Parse(const std::vector<std::string>& Arguments,
                       const std::vector<TOptionDef>& Options, std::string& Error) {
  FOptions = Options;
  FValues.clear();
  FPositional.clear();
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    // A lone "-" and anything not starting with a dash is positional.
    if (OptionsEnded || Argument.size() < 2 || Argument[0] != '-') {
      FPositional.push_back(Argument);
      continue;
    }
    if (Argument == "--") {
      OptionsEnded = true;
      continue;
    }
    // For "--rows=1", Dashes is 2 and Equals is 6, so Word is "rows"; without '=', Word runs to
    // the end.
    const std::size_t Dashes = Argument[1] == '-' ? 2 : 1;
    const std::size_t Equals = Argument.find('=');
    const std::string Word =
        Argument.substr(Dashes, Equals == std::string::npos ? std::string::npos : Equals - Dashes);
    // Every name can be written with one dash or two: "-o", "--o", "-rows", "--rows".
    const TOptionDef* Option = Find("--" + Word);
    if (!Option)
      Option = Find("-" + Word);
    if (!Option) {
      Error = "Unknown option '" + Word + "'.";
      return false;
    }
    std::string Value;
    // A value after '=' may be empty ("--output=" gives ""). Otherwise the next argument is taken
    // and skipped, even when it starts with a dash.
    if (Option->TakesValue) {
      if (Equals != std::string::npos)
        Value = Argument.substr(Equals + 1);
      else if (I + 1 < Arguments.size())
        Value = Arguments[++I];
      else {
        Error = "Missing value after '" + Argument + "'.";
        return false;
      }
    } else if (Equals != std::string::npos) {
      Error = "Unexpected value after '" + Argument.substr(0, Equals) + "'.";
      return false;
    }
    // Flags store an empty string, so IsSet still finds them; a repeated option overwrites its
    // earlier value.
    FValues[Option->Names.front()] = Value;
  }
  return true;
}

bool TArguments::IsSet(const std::string& Name) const {
  const TOptionDef* Option = Find(Name);
  return Option && FValues.count(Option->Names.front()) != 0;
}

std::optional<std::string> TArguments::Value(const std::string& Name) const {
  const TOptionDef* Option = Find(Name);
  if (!Option)
    return std::nullopt;
  const auto Found = FValues.find(Option->Names.front());
  if (Found == FValues.end())
    return std::nullopt;
  return Found->second;
}

bool Choose(const TArguments& Parsed, const std::string& Option,
            const std::vector<std::string>& Words, int& Index, std::string& Error) {
  // An absent option succeeds and leaves Index as the caller set it.
  const std::optional<std::string> Value = Parsed.Value(Option);
  if (!Value)
    return true;
  // Matching is exact and case-sensitive: "Pear" does not match "pear".
  for (std::size_t I = 0; I < Words.size(); ++I)
    if (*Value == Words[I]) {
      Index = int(I);
      return true;
    }
  // With the words plum, apple and pear this builds "--fruit takes plum, apple or pear, not
  // \"Pear\"".
  Error = Option + " takes " + Words[0];
  for (std::size_t I = 1; I < Words.size(); ++I)
    Error += (I + 1 == Words.size() ? " or " : ", ") + Words[I];
  Error += ", not \"" + *Value + "\"";
  return false;
}

std::string WordList(const std::vector<std::string>& Words) {
  std::string List;
  for (const std::string& Word : Words)
    List += (List.empty() ? "" : "|") + Word;
  return List;
}

} // namespace quorvel::cli
