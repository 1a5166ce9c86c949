#include "session/command_result.h"

#include "files/file_services.h"

#include <new>

namespace quorvel {

std::string DescribeWritten(const std::vector<std::string>& FileNames) {
  std::string Text = "wrote ";
  for (std::size_t I = 0; I < FileNames.size(); ++I)
    Text += (I ? ", " : "") + ExtractFileName(FileNames[I]);
  return Text;
}

void RunGuarded(TCommandResult& Result, const std::function<void()>& Body) {
  try {
    Body();
  } catch (const std::bad_alloc&) {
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
