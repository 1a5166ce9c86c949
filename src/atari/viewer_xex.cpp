#include "atari/viewer_xex.h"

namespace quorvel {

std::vector<std::uint8_t> BuildViewerXex(const TAtariScreen&, const TRegisterSchedule&) {
  return {};
}

} // namespace quorvel
