// The first window system that answers, else one that reports why none did.
#include "platform/linux/port_choice.h"

#include <string>

namespace twilk {
namespace {

class NoWindowSystemPort final : public Port {
 public:
  explicit NoWindowSystemPort(std::string reasons) : reasons_(std::move(reasons)) {}
  Result<OpenedWindow> OpenWindow(const FormDescription&, int, std::span<const IconImage>) override {
    return RunError{error::kDeviceError, "No window system was found: " + reasons_};
  }
  Result<RawInput> NextInput() override { return RunError{error::kDeviceError, "No window is open"}; }
  Status Present(const PixelBuffer&, std::span<const Rect>) override {
    return RunError{error::kDeviceError, "No window is open"};
  }
  // The loop has written the message to stderr; there is nowhere else to show it.
  void ShowFatal(std::string_view, std::string_view, std::span<const IconImage>) override {}

 private:
  std::string reasons_;
};

}  // namespace

std::unique_ptr<Port> ChooseLinuxPort(std::span<const PortFactory> in_order) {
  std::string reasons;
  for (const PortFactory& connect : in_order) {
    auto port = connect();
    if (port.ok()) return std::move(port.value());
    reasons += (reasons.empty() ? "" : "; ") + port.error().description;
  }
  return std::make_unique<NoWindowSystemPort>(reasons.empty() ? "none was tried" : reasons);
}

}  // namespace twilk
