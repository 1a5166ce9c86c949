#include "atari/atari_screen.h"

namespace quorvel {

TAtariScreen BuildAtariScreen(const TScreenData& Data) {
  TAtariScreen Screen;
  Screen.Registers = Data.Registers;
  Screen.Lines = Data.Lines;
  return Screen;
}

} // namespace quorvel
