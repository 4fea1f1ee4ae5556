// The box that shows the fatal-error path's message.
#pragma once

#include <windows.h>

#include <string_view>

namespace twilk {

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

}  // namespace twilk
