// The first window system that answers, else one that reports why none did.
#include "platform/linux/port_choice.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace twilk {
namespace {

// Every call fails with a device error except ShowFatal, so the reasons gathered while choosing
// only reach the user when the loop first opens a window.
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

// Tries the factories in the order given and keeps the first port that connects; later factories
// are never called.
std::unique_ptr<Port> ChooseLinuxPort(std::span<const PortFactory> in_order) {
  std::string reasons;
  for (const PortFactory& connect : in_order) {
    auto port = connect();
    if (port.ok()) return std::move(port.value());
    // Failures are joined with "; ", so two failed tries read "first reason; second reason".
    reasons += (reasons.empty() ? "" : "; ") + port.error().description;
  }
  // An empty list still yields a port, with "none was tried" as its reason.
  return std::make_unique<NoWindowSystemPort>(reasons.empty() ? "none was tried" : reasons);
}

WaylandEnvironment WaylandEnvironment::OfProcess() {
  return {std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET"), std::getenv("XDG_RUNTIME_DIR")};
}

Status CompositorSocketIsThere(const WaylandEnvironment& environment) {
  const auto no = [](std::string why) { return RunError{error::kDeviceError, "Wayland: " + std::move(why)}; };
  // Checked before WAYLAND_SOCKET, so an empty WAYLAND_DISPLAY refuses Wayland even when a socket
  // is handed over.
  if (environment.display != nullptr && environment.display[0] == '\0') return no("WAYLAND_DISPLAY is empty");
  // A handed-over socket is taken as it is, without a check on the file system.
  if (environment.socket != nullptr) return {};
  std::string path = environment.display != nullptr ? environment.display : "wayland-0";
  // A relative name is joined to the runtime directory: "wayland-0" in "/run/user/1000" becomes
  // "/run/user/1000/wayland-0".
  if (path.front() != '/') {
    if (environment.runtime_dir == nullptr || environment.runtime_dir[0] == '\0') {
      return no("XDG_RUNTIME_DIR is not set");
    }
    path = std::string(environment.runtime_dir) + "/" + path;
  }
  // In libwayland's words for a compositor that is not there.
  struct stat found {};
  // The errno from stat (such as ENOENT for a missing path), ENOTSOCK when something other than a
  // socket is there, and 0 only for a socket.
  const int failure = ::stat(path.c_str(), &found) != 0 ? errno : !S_ISSOCK(found.st_mode) ? ENOTSOCK : 0;
  if (failure != 0) {
    return RunError{error::kDeviceError,
                    "Cannot connect to the Wayland compositor '" + path + "': " + std::strerror(failure)};
  }
  return {};
}

}  // namespace twilk
