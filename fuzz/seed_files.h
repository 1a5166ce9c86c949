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

} // namespace quorvel::fuzz
