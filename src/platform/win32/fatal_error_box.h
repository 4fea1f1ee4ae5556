// The fatal-error path's message: how a run-time error is worded, and the message box that shows it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "surface/status.h"

namespace twilk::win32 {

// "Run-time error '6':\n\nOverflow"
std::string RunErrorMessage(const RunError& error);

class FatalErrorReporter {
 public:
  virtual ~FatalErrorReporter() = default;
  // Shows the message over `owner` (which may be null) and returns once it is dismissed.
  virtual void Show(std::string_view title, std::string_view message, HWND owner) = 0;
};

// The system's message box with its OK button and the error icon.
class MessageBoxReporter final : public FatalErrorReporter {
 public:
  void Show(std::string_view title, std::string_view message, HWND owner) override;
};

}  // namespace twilk::win32
