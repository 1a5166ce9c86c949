#pragma once

#include <cstddef>
#include <cstdint>

// Takes Data as a picture file through the program: "Analyze BMP" of a fresh form with that
// file, and when it loads, "Save unused colors" and the Atari preview of the files written.
// Aborts on any error other than the loader refusing the file. Built with
// QUORVEL_FUZZ_LOADER_ONLY it stops after the loader: many times as many runs in the same time,
// for the code that reads the hostile bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);
