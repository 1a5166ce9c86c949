#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

struct TFileBytes {
  std::string Name;
  const std::uint8_t* Data;
  std::size_t Size;
};

// Writes a group of files completely or not at all: each is written in full beside its final
// name first, and only when all of them are does any replace the file of that name. An error
// throws EInOutError naming the file, and leaves every file as it was.
void ReplaceFiles(const std::vector<TFileBytes>& Files);

} // namespace quorvel
