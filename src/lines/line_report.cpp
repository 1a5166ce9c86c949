/*
 * Turns a line conversion into its text report and its set of output files. The report lists the
 * picture's palette, then each line's per-cell colour counts, then each line's colours with the
 * registers they got and how many registers changed, then an inverse-cell map for the character
 * rows that use inverse cells, and last the figures checked against the viewer. LinesFiles builds
 * that report and returns it with the three data files.
 */
#include "lines/line_conversion.h"

#include "files/file_services.h"

namespace quorvel {

namespace {

// A line label of the report: three decimal digits ("000", "007", "239").
std::string ThreeDigits(int Value) {
  std::string Text = std::to_string(Value);
  // Zeros are prefixed only up to three characters, so 7 gives "007" and 239 stays "239".
  return std::string(Text.size() < 3 ? 3 - Text.size() : 0, '0') + Text;
}

// Indexed by TLineColor's Register and Also, from 0 for COLBK to 4 for COLPF3.
constexpr std::array<const char*, lines::Registers> RegisterNames{"COLBK", "COLPF0", "COLPF1",
                                                                  "COLPF2", "COLPF3"};

std::string Hex(int Value) {
  return IntToHex(std::uint32_t(Value), 2);
}

} // namespace

std::string LinesReportText(const TLinesConversion& L, const std::string& FileName) {
  TReportLines Report;
  Report.Line(report::FileNameLine(FileName));
  Report.Line(report::ColorCountLine(L.ColorTable.Count()));
  Report.Line(report::PaletteHeading());
  for (int K = 0; K < L.ColorTable.Count(); ++K)
    Report.Line(report::PaletteLine(L.ColorTable[K]));

  Report.Line("");
  Report.Line("Used colors in cell, line by line:");
  for (int Y = 0; Y < atari::Lines; ++Y) {
    std::string Text = ThreeDigits(Y) + "> ";
    for (int C = 0; C < atari::Columns; ++C)
      Text += std::to_string(L.CellColors[std::size_t(Y)][std::size_t(C)]) + ",";
    // Each line ends with the cells' counts, each followed by a comma, then " = " and the number
    // of distinct colours on the line.
    Report.Line(Text + " = " + std::to_string(L.Colors[std::size_t(Y)].size()));
  }

  Report.Line("");
  Report.Line("Colors (value=register) in line, then the registers changed:");
  for (int Y = 0; Y < atari::Lines; ++Y) {
    std::string Text = ThreeDigits(Y) + "> ";
    for (const TLineColor& Color : L.Colors[std::size_t(Y)]) {
      Text += Hex(Color.Value) + "=";
      // A colour with no register prints "-"; one also shown through bit pair 11 in inverse cells
      // gets "+COLPF3" after its register name.
      if (Color.Register == lines::NoRegister)
        Text += "-";
      else
        Text += RegisterNames[std::size_t(Color.Register)];
      if (Color.Also != lines::NoRegister)
        Text += std::string("+") + RegisterNames[std::size_t(Color.Also)];
      Text += ",";
    }
    // The trailing figure counts the registers this line shows with another value than they held.
    Report.Line(Text + " " + std::to_string(L.Changes[std::size_t(Y)]));
  }

  Report.Line("");
  Report.Line("Color 5 (COLPF3) takes a stand in these rows' cells:");
  for (int Row = 0; Row < atari::Rows; ++Row) {
    std::string Cells;
    bool Any = false;
    for (int C = 0; C < atari::Columns; ++C) {
      const bool Inverse =
          L.Inverse[std::size_t(Row) * atari::Columns + std::size_t(C)] == screen::InverseCell;
      Cells += Inverse ? '1' : '0';
      Any = Any || Inverse;
    }
    // Rows without any inverse cell are left out.
    if (Any)
      Report.Line(TwoDigits(std::uint8_t(Row)) + "> " + Cells);
  }

  Report.Line("");
  Report.Line("Atari pixels in their own color: " + std::to_string(L.ViewerExact) + " of " +
              std::to_string(L.PixelCount));
  Report.Line("Lines in all their colors: " + std::to_string(L.ExactLines) + " of " +
              std::to_string(atari::Lines));
  return std::move(Report).Text();
}

std::vector<TNamedBytes> LinesFiles(const TLinesConversion& L, const std::string& Base,
                                    const std::string& PictureFileName) {
  const std::string Report = LinesReportText(L, PictureFileName);
  // The tests rely on this order: inverse map, bitmap, register tables, then report.
  return {
      {Base + screen::InverseExtension, {L.Inverse.begin(), L.Inverse.end()}},
      {Base + screen::BitmapExtension, L.Bitmap},
      {Base + screen::RegisterExtension, {L.Registers.begin(), L.Registers.end()}},
      {Base + report::Extension, {Report.begin(), Report.end()}},
  };
}

} // namespace quorvel
