// ConnectWaylandModule: what the entry says when the Wayland port's module cannot be loaded, and
// that the module built beside the program gives its port's own answer.
#include "platform/linux/wayland_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace twilk {
namespace {

// An environment variable set for one test and put back as it was after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WaylandModuleTest, AModuleThatCannotBeLoadedSaysWhy) {
  const struct {
    const char* what;
    std::string path;
    std::string description;
  } cases[] = {
      {"no such file", "/nonexistent/twilk-wayland.so",
       "Cannot load the Wayland port: /nonexistent/twilk-wayland.so: cannot open shared object file: No such file or "
       "directory"},
      {"a library that is not the module", "libm.so.6",
       "Cannot load the Wayland port: libm.so.6 has no twilk_connect_wayland_port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto connected = ConnectWaylandModule(c.path);
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error(), (RunError{error::kDeviceError, c.description}));
  }
}

TEST(WaylandModuleTest, TheBuiltModuleAnswersWithItsPortsOwnWords) {
  const ScopedVariable socket("WAYLAND_SOCKET", nullptr);
  const ScopedVariable display("WAYLAND_DISPLAY", "/nonexistent/wayland-9");
  const auto connected = ConnectWaylandModule(TWILK_WAYLAND_MODULE_BUILT);
  ASSERT_FALSE(connected.ok());
  EXPECT_EQ(connected.error(),
            (RunError{error::kDeviceError,
                      "Cannot connect to the Wayland compositor '/nonexistent/wayland-9': No such file or directory"}));
}

}  // namespace
}  // namespace twilk
