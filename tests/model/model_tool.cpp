// quorvel_model: the reference conversion on the command line, for looking at a disagreement
// by hand. It writes NAME.txt, NAME.mic, NAME.inv and NAME.col of a 24-bit picture into a
// folder of its own choosing, so that they sit next to what the program wrote.

#include "reference_model.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

using namespace quorvel::model;

namespace {

bool WriteFile(const std::string& Name, const void* Data, std::size_t Size) {
  std::ofstream Out(Name, std::ios::binary);
  Out.write(static_cast<const char*>(Data), std::streamsize(Size));
  return bool(Out);
}

} // namespace

int main(int argc, char* argv[]) {
  TModelChoices Choices;
  std::string Picture, OutFolder, ReportedName;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Arg == "--invers" && I + 1 < argc) {
      Choices.Invers = std::strcmp(argv[++I], "eq5") == 0 ? 1 : 0;
    } else if (Arg == "--colors" && I + 1 < argc) {
      Choices.Colors = std::strcmp(argv[++I], "0..15") == 0 ? 1 : 0;
    } else if (Arg == "--name" && I + 1 < argc) {
      ReportedName = argv[++I];
    } else if (Picture.empty()) {
      Picture = Arg;
    } else {
      OutFolder = Arg;
    }
  }
  if (Picture.empty() || OutFolder.empty()) {
    std::cerr << "usage: quorvel_model [--invers gt4|eq5] [--colors 0..4|0..15] [--name NAME] "
                 "PICTURE OUTFOLDER\n";
    return 2;
  }
  std::ifstream In(Picture, std::ios::binary);
  const std::vector<std::uint8_t> Bytes{std::istreambuf_iterator<char>(In), {}};
  TModelPicture P;
  try {
    P = ModelDecodeBmp(Bytes);
  } catch (const std::exception& E) {
    std::cerr << Picture << ": " << E.what() << "\n";
    return 1;
  }
  // The report names the picture as the program received it; default to the name as given.
  if (ReportedName.empty())
    ReportedName = Picture;
  const TModelResult R = ModelConvert(P, ReportedName, Choices);
  for (const auto& [Text, Caption] : R.Messages)
    std::cerr << Picture << ": " << Caption << ": " << Text << "\n";
  if (!R.Converted)
    return 1;
  std::string Base = Picture.substr(Picture.find_last_of('/') + 1);
  Base = OutFolder + "/" + ModelChangeExt(Base, "");
  const bool Ok = WriteFile(Base + ".txt", R.Report.data(), R.Report.size()) &&
                  WriteFile(Base + ".mic", R.Bitmap.data(), R.Bitmap.size()) &&
                  WriteFile(Base + ".inv", R.Inverse.data(), R.Inverse.size()) &&
                  WriteFile(Base + ".col", R.Registers.data(), R.Registers.size());
  return Ok ? 0 : 1;
}
