#pragma once

// What the conversion tests share: a fresh session in a temporary folder, pictures drawn Atari
// pixel by Atari pixel, and "Analyze BMP" run as the window runs it, its messages recorded as
// the boxes the window would show.

#include "convert/conversion.h"
#include "files/file_services.h"
#include "image/bitmap_file.h"
#include "session/session.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// A picture whose screen pixel (X, Y) is Paint(X, Y).
inline TBitmap MakePicture(int Width, int Height, const std::function<TColor(int, int)>& Paint) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, Paint(X, Y));
  return Picture;
}

// A picture of one character row per entry of Cells: cell C of row R shows Cells[R][C], a list
// of Atari pixel colours repeated over its 32 pixels (4 per line, 8 lines), each colour two
// screen pixels wide.
inline TBitmap CellPicture(const std::vector<std::vector<std::vector<TColor>>>& Cells) {
  std::size_t Columns = 0;
  for (const auto& Row : Cells)
    Columns = std::max(Columns, Row.size());
  TBitmap Picture(int(Columns) * 8, int(Cells.size()) * 8);
  for (std::size_t R = 0; R < Cells.size(); ++R)
    for (std::size_t C = 0; C < Cells[R].size(); ++C) {
      const std::vector<TColor>& Pixels = Cells[R][C];
      for (int I = 0; I < 32; ++I) {
        const TColor Color = Pixels[std::size_t(I) % Pixels.size()];
        const int X = int(C) * 8 + (I % 4) * 2, Y = int(R) * 8 + I / 4;
        Picture.SetPixel(X, Y, Color);
        Picture.SetPixel(X + 1, Y, Color);
      }
    }
  return Picture;
}

// Cells of a single colour, Count of them for each colour, to put the colours of a row in a
// known order of frequency without adding to the slots that any other cell holds.
inline std::vector<std::vector<TColor>>
SingleColourCells(std::initializer_list<std::pair<TColor, int>> Colours) {
  std::vector<std::vector<TColor>> Cells;
  for (const auto& [Colour, Count] : Colours)
    for (int I = 0; I < Count; ++I)
      Cells.push_back({Colour});
  return Cells;
}

// Both screen pixels of Atari pixel (X, Y).
inline void PaintPair(TBitmap& Picture, int X, int Y, TColor Colour) {
  Picture.SetPixel(2 * X, Y, Colour);
  Picture.SetPixel(2 * X + 1, Y, Colour);
}

class TConversionTest : public ::testing::Test {
protected:
  // A box's text, and the reason the command stopped with it (Completed for a warning, which
  // stops nothing).
  struct TMessage {
    std::string Text;
    TStopReason Stop = TStopReason::Completed;
  };
  // The boxes and error boxes the window would have shown.
  struct TBoxes {
    std::vector<TMessage> Messages;
    std::vector<std::string> Errors;
  };

  std::string Save(const TBitmap& Picture, const std::string& Name = "picture.bmp") {
    const std::string File = Dir.File(Name);
    SaveBitmapFile(Picture, File);
    return File;
  }

  // "Analyze BMP" with File chosen: the workspace reset, then the analysis. Answers whether it
  // ended without an error.
  bool Analyze(const std::string& File) {
    ResetForAnalysis(Session);
    Result = AnalyzeFile(Session, File);
    for (const std::string& Warning : Result.Warnings)
      Ui.Messages.push_back({Warning});
    if (Result.Stop == TStopReason::Failed) {
      Ui.Errors.push_back(Result.Message);
      return false;
    }
    if (!Result.Completed())
      Ui.Messages.push_back({Result.Message, Result.Stop});
    return true;
  }

  // Saves and analyses a picture in one go, expecting it to convert without any message.
  std::string Convert(const TBitmap& Picture, int Invers = 0, int Colors = 0) {
    Session.Options.InverseRows =
        Invers == 0 ? TInverseRows::MoreThanFourColors : TInverseRows::ExactlyFiveColors;
    Session.Options.DrawsUnslottedPixels = Colors == 1;
    const std::string File = Save(Picture);
    EXPECT_TRUE(Analyze(File));
    EXPECT_TRUE(Result.Completed()) << Result.Message;
    EXPECT_TRUE(Session.AnalysisDone);
    EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
    return File;
  }

  std::vector<unsigned char> Output(const std::string& File, const std::string& Extension) {
    return ReadBytes(ChangeFileExt(File, Extension));
  }

  // The report's lines without their CR LF; fails when a line ends otherwise.
  std::vector<std::string> ReportLines(const std::string& File) {
    const std::string Text = ReadText(ChangeFileExt(File, ".txt"));
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
      const std::size_t End = Text.find("\r\n", Start);
      if (End == std::string::npos) {
        ADD_FAILURE() << "report does not end with CR LF";
        break;
      }
      Lines.push_back(Text.substr(Start, End - Start));
      Start = End + 2;
    }
    return Lines;
  }

  // The report's line Offset lines after the first line that reads Heading.
  std::string LineAfter(const std::string& File, const std::string& Heading, int Offset) {
    const std::vector<std::string> Lines = ReportLines(File);
    for (std::size_t I = 0; I < Lines.size(); ++I)
      if (Lines[I] == Heading)
        return I + std::size_t(Offset) < Lines.size() ? Lines[I + std::size_t(Offset)]
                                                      : "<past the end>";
    return "<no line " + Heading + ">";
  }

  // Lines 0-7 of each of the five register tables, as written for one character row.
  std::vector<unsigned char> RegisterRow(const std::vector<unsigned char>& Col, int Row,
                                         int Table) {
    return {Col.begin() + 256 * Table + 8 * Row, Col.begin() + 256 * Table + 8 * Row + 8};
  }

  TTempDir Dir;
  TBoxes Ui;
  TAnalysisResult Result; // of the last Analyze
  TSession Session;
  // The last conversion.
  const TConversion& S = Session.Last;
};

} // namespace quorvel::test
