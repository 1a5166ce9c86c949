/*
 * Writes and reads the screen data files through TByteFile, opening, transferring and closing one
 * file per call. The bitmap file is the first Rows rows of the buffer followed by the colour
 * bytes, and the register file holds the tables as one block.
 */
#include "output/screen_files.h"

#include "platform/file_services.h"

namespace quorvel {

void WriteBitmapFile(const std::string& FileName, const screen::TBitmapBuffer& Buffer, int Rows,
                     const screen::TColorBytes& ColorBytes) {
  TByteFile File;
  File.Rewrite(FileName);
  for (int R = 0; R < Rows; ++R)
    File.BlockWrite(Buffer.data() + std::size_t(R) * screen::BytesPerRow, screen::BytesPerRow);
  File.BlockWrite(ColorBytes.data(), ColorBytes.size());
  File.Close();
}

void WriteRegisterFile(const std::string& FileName, const screen::TRegisterTables& Tables) {
  TByteFile File;
  File.Rewrite(FileName);
  File.BlockWrite(Tables.data(), Tables.size());
  File.Close();
}

} // namespace quorvel

namespace quorvel {

void ReadBitmapRow(const std::string& FileName, std::uint8_t* Row) {
  TByteFile File;
  File.Reset(FileName);
  File.BlockRead(Row, screen::BytesPerRow);
  File.Close();
}

void ReadInverseRow(const std::string& FileName, std::uint8_t* Row) {
  TByteFile File;
  File.Reset(FileName);
  File.BlockRead(Row, screen::BytesPerLine);
  File.Close();
}

void ReadRegisterRow(const std::string& FileName, int Row, screen::TRegisterTables& Tables) {
  TByteFile File;
  File.Reset(FileName);
  for (int T = 0; T < screen::RegisterTables; ++T) {
    // Reads the first LinesPerRow bytes of table T in the file into row Row's place in the same
    // table of Tables; with T 1 the read starts at offset RegisterTableSize.
    File.Seek(std::uint64_t(T) * screen::RegisterTableSize);
    File.BlockRead(Tables.data() + std::size_t(T) * screen::RegisterTableSize +
                       std::size_t(Row) * screen::LinesPerRow,
                   screen::LinesPerRow);
  }
  File.Close();
}

} // namespace quorvel
