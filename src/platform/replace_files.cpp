#include "platform/replace_files.h"

#include "platform/errors.h"
#include "platform/file_services.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

std::string RandomTag() {
  std::random_device Random;
  return IntToHex(Random(), 8);
}

} // namespace

void ReplaceFiles(const std::vector<TFileBytes>& Files) {
  std::vector<std::string> Pending;
  try {
    // Only a folder of the same name stops a rename within one folder. Found at the last file,
    // it would leave the first ones already replaced, so every name is checked before any.
    for (const TFileBytes& File : Files) {
      std::error_code Ignored;
      if (fs::is_directory(ToPath(File.Name), Ignored))
        throw EInOutError(File.Name, SystemErrorText(EISDIR, true));
    }
    const std::string Tag = RandomTag();
    for (const TFileBytes& File : Files) {
      Pending.push_back(File.Name + "." + Tag + ".part");
      TByteFile Out;
      Out.Rewrite(Pending.back());
      Out.BlockWrite(File.Data, File.Size);
      Out.Close();
    }
    for (std::size_t I = 0; I < Files.size(); ++I) {
      std::error_code Error;
      fs::rename(ToPath(Pending[I]), ToPath(Files[I].Name), Error);
      if (Error)
        throw EInOutError(Files[I].Name, Error.message());
    }
  } catch (...) {
    for (const std::string& Part : Pending) {
      std::error_code Ignored;
      fs::remove(ToPath(Part), Ignored);
    }
    throw;
  }
}

} // namespace quorvel
