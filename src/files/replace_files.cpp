#include "files/replace_files.h"

#include "files/errors.h"
#include "files/file_services.h"
#include "files/file_writer.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

namespace quorvel {

void ReplaceFiles(const std::vector<TFileBytes>& Files) {
  // Only a folder of the same name stops a rename within one folder. Found at the last file,
  // it would leave the first ones already replaced, so every name is checked before any.
  for (const TFileBytes& File : Files) {
    std::error_code Ignored;
    if (std::filesystem::is_directory(ToPath(File.Name), Ignored))
      throw EInOutError(File.Name, SystemErrorText(EISDIR, true));
  }
  // Each file is written whole under its temporary name before any takes its own; a failure
  // on the way removes them all.
  std::vector<std::unique_ptr<TStagedFile>> Staged;
  for (const TFileBytes& File : Files) {
    Staged.push_back(std::make_unique<TStagedFile>(File.Name));
    Staged.back()->Append(File.Data, File.Size);
    Staged.back()->Finish();
  }
  for (const auto& File : Staged)
    File->Commit();
}

} // namespace quorvel
