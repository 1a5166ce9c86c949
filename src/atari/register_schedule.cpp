#include "atari/register_schedule.h"

namespace quorvel {

TRegisterSchedule ScheduleRegisters(const TAtariScreen&) {
  return {};
}

std::vector<std::uint8_t> RenderViewerCodes(const TAtariScreen&, const TRegisterSchedule&) {
  return std::vector<std::uint8_t>(atari::Pixels * atari::Lines);
}

std::vector<std::uint8_t> RenderDataCodes(const TAtariScreen&) {
  return std::vector<std::uint8_t>(atari::Pixels * atari::Lines);
}

} // namespace quorvel
