// Loading the Wayland port's module beside the program and asking it for the port.
#include "platform/linux/wayland_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/wayland/module.h"

namespace twilk {

Result<std::string> WaylandModulePath() {
  std::array<char, 4096> program{};
  const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  // readlink writes no terminator and stops at the buffer's end, so a length equal to the buffer's
  // 4096 bytes may be a cut path and is refused like a failure (-1, with errno) or an empty answer
  // (0).
  if (length <= 0 || static_cast<std::size_t>(length) == program.size()) {
    return RunError{error::kDeviceError, std::string("Cannot find the Wayland port: the program's place is unknown: ") +
                                             (length < 0 ? std::strerror(errno) : "too long a path")};
  }
  std::string path(program.data(), static_cast<std::size_t>(length));
  // Keeps the folder with its trailing slash, e.g. "/opt/twilk/bin/twilk" becomes
  // "/opt/twilk/bin/"; with no slash, npos + 1 wraps to 0 and the whole string is erased.
  path.erase(path.rfind('/') + 1);
  return path + TWILK_WAYLAND_MODULE;
}

Result<std::unique_ptr<Port>> ConnectWaylandModule(const std::string& path) {
  // Never closed: the port, and what libwayland and libdecor keep, are its code.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return RunError{error::kDeviceError, std::string("Cannot load the Wayland port: ") + ::dlerror()};
  const auto connect = reinterpret_cast<decltype(&twilk_connect_wayland_port)>(::dlsym(module, "twilk_connect_wayland_port"));
  if (connect == nullptr) {
    return RunError{error::kDeviceError, "Cannot load the Wayland port: " + path + " has no twilk_connect_wayland_port"};
  }
  // Starts as a failure, so a module whose entry returns without filling the result still gives an
  // error rather than an empty port.
  Result<std::unique_ptr<Port>> connected = RunError{error::kDeviceError, "The Wayland port did not answer"};
  // The module writes its port or its error into the caller's result through the pointer.
  connect(&connected);
  return connected;
}

}  // namespace twilk
