#pragma once

#include <string>

namespace quorvel {
struct TExportResult;
}

namespace quorvel::cli {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// A usage error: the text, the one usage line of the command (UsageLine, "Usage: quorvel ...")
// and where the rest is told (Help, "quorvel --help"), on the error stream. Answers ExitUsage.
int UsageError(const std::string& Text, const std::string& UsageLine, const std::string& Help);

// "1 colour", "6 colours".
std::string Counted(long long Count, const std::string& One, const std::string& Many);

// What "Export for Atari" wrote, and where pixels of the picture are lost, how many: the lines
// of --preview say where.
std::string ExportLine(const TExportResult& Export);

// Text with the folder of Absolute, the picture's name made absolute, written as the folder of
// Given, the name the command line gave: the messages of a picture name it, and the files
// beside it, as the command line did.
std::string AsGiven(std::string Text, const std::string& Absolute, const std::string& Given);

// Why Name cannot be a picture file although something of that name exists ("is a folder",
// "is not a regular file"); empty when it is a regular file or nothing is there, which the
// reading then reports as ever.
std::string NotAPictureFile(const std::string& Name);

} // namespace quorvel::cli
