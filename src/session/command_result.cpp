/*
 * Runs a command body so that any escaping std::exception ends the command as Failed with the
 * exception kept, and rethrows that kept exception when asked.
 */
#include "session/command_result.h"

#include <new>

namespace quorvel {

void RunGuarded(TCommandResult& Result, const std::function<void()>& Body) {
  try {
    Body();
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, from which bad_alloc derives, so running out of memory gets
    // this fixed text rather than the library's what() text.
    Result.StopWith(TStopReason::Failed, "Out of memory");
    Result.Error = std::current_exception();
  } catch (const std::exception& Error) {
    Result.StopWith(TStopReason::Failed, Error.what());
    Result.Error = std::current_exception();
  }
}

void RethrowError(const TCommandResult& Result) {
  if (Result.Error)
    std::rethrow_exception(Result.Error);
}

} // namespace quorvel
