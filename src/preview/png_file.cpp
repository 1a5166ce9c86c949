#include "preview/png_file.h"

#include "platform/errors.h"
#include "platform/file_services.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace quorvel {

void SavePngFile(const TBitmap& Bitmap, const std::string& FileName) {
  if (Bitmap.Empty())
    throw EInOutError(FileName, "A picture without pixels cannot be saved as PNG");
  QImage Image(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB888);
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    uchar* Line = Image.scanLine(Y);
    for (int X = 0; X < Bitmap.Width(); ++X) {
      const TColor Color = Bitmap.Pixel(X, Y);
      Line[3 * X] = uchar(Color & 0xFF);
      Line[3 * X + 1] = uchar((Color >> 8) & 0xFF);
      Line[3 * X + 2] = uchar((Color >> 16) & 0xFF);
    }
  }
  // Encoded in memory first, so that the file itself goes through the same file services, and
  // the same error texts, as every other file the program writes.
  QByteArray Encoded;
  QBuffer Buffer(&Encoded);
  Buffer.open(QIODevice::WriteOnly);
  if (!Image.save(&Buffer, "PNG"))
    throw EInOutError(FileName, "The picture could not be encoded as PNG");
  bool Created = false;
  try {
    TByteFile File;
    File.Rewrite(FileName);
    Created = true;
    File.BlockWrite(Encoded.constData(), std::size_t(Encoded.size()));
    File.Close();
  } catch (const EInOutError&) {
    // Only a file of our own making goes, never one we could not open, nor a device.
    if (Created && FileExists(FileName))
      RemoveFileQuietly(FileName);
    throw;
  }
}

} // namespace quorvel
