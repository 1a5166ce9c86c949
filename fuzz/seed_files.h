#pragma once

#include <string>
#include <vector>

namespace quorvel::fuzz {

struct TNamedFile {
  std::string Name;
  std::vector<unsigned char> Bytes;
};

// Small pictures of every kind the loader reads, big enough to be analysed (a few character
// rows), with few and with too many colours: where the fuzzer starts.
std::vector<TNamedFile> SeedFiles();

// Small files whose headers claim huge pictures: each must be refused at once.
std::vector<TNamedFile> HugeClaimFiles();

// Small PNG and GIF files made to cost far more than their size, or damaged in ways whose
// messages must say what is wrong: the regression corpus keeps them.
std::vector<TNamedFile> HostileFiles();

// The same kind of file, too large to keep in the repository: a PNG of 16000 x 8000 black
// RGB pixels in about 373 KB. The replay makes it each time.
std::vector<TNamedFile> LargeHostileFiles();

} // namespace quorvel::fuzz
