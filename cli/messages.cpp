/*
 * Helpers the commands share for their messages. Usage errors go to the error stream and answer
 * ExitUsage, and counts are given with the right noun. A picture's absolute folder is written back
 * as the command line gave it, and names that exist but are not regular files are reported.
 */
#include "messages.h"

#include "files/file_services.h"
#include "session/session.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace quorvel::cli {

int UsageError(const std::string& Text, const std::string& UsageLine, const std::string& Help) {
  std::cerr << "quorvel: " << Text << "\n" << UsageLine << "\nSee " << Help << ".\n";
  return ExitUsage;
}

std::string Counted(long long Count, const std::string& One, const std::string& Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

std::string ExportLine(const TExportResult& Export) {
  return Export.Lost.empty()
             ? Export.Note
             : Export.Note + "; " + Export.Lost + ": see the lost lines of --preview";
}

std::string AsGiven(std::string Text, const std::string& Absolute, const std::string& Given) {
  const std::string From = ExtractFilePath(Absolute);
  const std::string To = ExtractFilePath(Given);
  // An empty From would match at every position and never end the loop; an equal To changes
  // nothing.
  if (From.empty() || From == To)
    return Text;
  for (std::size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At)) {
    Text.replace(At, From.size(), To);
    // Searching on past the inserted text keeps a To that contains From from being replaced again.
    At += To.size();
  }
  return Text;
}

std::string NotAPictureFile(const std::string& Name) {
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(ToPath(Name), Error);
  // A failed status or nothing there answers empty, so the reading reports the missing file
  // itself.
  if (Error || !std::filesystem::exists(Status) || std::filesystem::is_regular_file(Status))
    return "";
  if (std::filesystem::is_directory(Status))
    return "is a folder, not a picture file";
  return "is not a regular file (a pipe or a device), not a picture file";
}

} // namespace quorvel::cli
