#pragma once

// Running the quorvel program as a script runs it: a real process in a folder of its own
// choosing, its exit status, its output and the files it leaves.

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace quorvel::test {

// The program's path, from the test program's first argument.
inline std::string Program;

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline std::string Quote(const std::string& Text) {
  std::string Quoted = "'";
  for (char C : Text)
    Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

// Runs the program in the folder Dir, with Env put in front of it (such as "TMPDIR=...").
inline TRun RunQuorvel(const std::filesystem::path& Dir, const std::vector<std::string>& Arguments,
                       const std::string& Env = "") {
  TTempDir Capture;
  std::string Command = "cd " + Quote(Dir.string()) + " && " + Env + " " + Quote(Program);
  for (const std::string& Argument : Arguments)
    Command += " " + Quote(Argument);
  Command += " >" + Quote(Capture.File("out")) + " 2>" + Quote(Capture.File("err"));
  const int Status = std::system(Command.c_str());
  TRun Result;
  Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Result.Out = ReadText(Capture.File("out"));
  Result.Err = ReadText(Capture.File("err"));
  return Result;
}

inline std::set<std::string> FilesIn(const std::filesystem::path& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.insert(Entry.path().filename().string());
  return Names;
}

// The main program of a test program of the command line: "TESTS PATH-OF-QUORVEL [gtest
// options]".
inline int RunCommandLineTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " PATH-OF-QUORVEL [gtest options]\n";
    return 2;
  }
  Program = std::filesystem::absolute(argv[1]).string();
  return RUN_ALL_TESTS();
}

} // namespace quorvel::test
