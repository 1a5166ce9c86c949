#pragma once

// What the conversion tests share: a fresh session in a temporary folder, pictures drawn Atari
// pixel by Atari pixel, and "Analyze BMP" run as the window runs it, its messages recorded as
// the boxes the window would show.

#include "convert/conversion.h"
#include "files/file_services.h"
#include "image/bitmap_file.h"
#include "session/session.h"
#include "support/cell_pictures.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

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
  std::string Convert(const TBitmap& Picture, const TConvertOptions& Options = {}) {
    Session.Options = Options;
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
