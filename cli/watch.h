#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// Converts every picture, then converts each again whenever it is saved, until the program is
// interrupted (Ctrl+C, or a termination request). Convert prints its own line per conversion.
// An interrupt is the normal way out: the status is 0. Whatever the watch is doing, a request
// ends it: a conversion under way gets a moment to finish, then the program ends with 128 plus
// the signal's number; a second request ends it at once.
// Convert is given the picture's place in Pictures.
int ConvertAndWatch(const std::vector<std::string>& Pictures,
                    const std::function<bool(std::size_t Picture)>& Convert);

} // namespace quorvel
