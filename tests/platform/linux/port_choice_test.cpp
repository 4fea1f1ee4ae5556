// ChooseLinuxPort: the first window system that answers is taken; where none does, opening the
// window fails with every reason, so that the fatal path reports them. CompositorSocketIsThere:
// Wayland is tried only where the environment names a compositor whose socket is there.
#include "platform/linux/port_choice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/vestran.h"

namespace twilk {
namespace {

class AnsweringPort final : public Port {
 public:
  // Succeeds at everything and carries the id of the window system it stands for, so the test can
  // dynamic_cast the chosen port and see which factory's port ChooseLinuxPort returned.
  explicit AnsweringPort(int id) : id(id) {}
  Result<OpenedWindow> OpenWindow(const FormDescription&, int, std::span<const IconImage>) override {
    return OpenedWindow{};
  }
  Result<RawInput> NextInput() override { return RawInput{CloseInput{}}; }
  Status Present(const PixelBuffer&, std::span<const Rect>) override { return {}; }
  void ShowFatal(std::string_view, std::string_view, std::span<const IconImage>) override {}
  int id;
};

// A window system by what it does when asked: answers as port `id`, or fails with `reason`.
struct WindowSystem {
  // Set, the factory returns an AnsweringPort with this id; unset, it fails with `reason` as a
  // kDeviceError.
  std::optional<int> answers;
  std::string reason;
};

struct ChooserCase {
  const char* name;
  std::vector<WindowSystem> in_order;
  std::optional<int> chosen;    // the port taken, if one answers
  std::string error;            // else what opening the window says
  int asked;                    // how many were tried
};

// Lets GoogleTest show a failing case by its name instead of its bytes.
void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }

class ChooserTest : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(ChooserTest, TakesTheFirstThatAnswers) {
  const ChooserCase& c = GetParam();
  int asked = 0;
  std::vector<PortFactory> factories;
  for (const WindowSystem& system : c.in_order) {
    // Each factory copies its system and counts its calls through `asked`; in WaylandAnswers the
    // count stays 1 although the second system would answer too, which shows the chooser stops at
    // the first that answers.
    factories.push_back([&asked, system]() -> Result<std::unique_ptr<Port>> {
      ++asked;
      if (system.answers) return std::unique_ptr<Port>(new AnsweringPort(*system.answers));
      return RunError{error::kDeviceError, system.reason};
    });
  }
  // The port is asserted non-null in every case: a chooser whose factories all fail still returns
  // a port, and the failure only shows when that port opens its window.
  std::unique_ptr<Port> port = ChooseLinuxPort(factories);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(asked, c.asked);
  if (c.chosen) {
    auto* answering = dynamic_cast<AnsweringPort*>(port.get());
    ASSERT_NE(answering, nullptr);
    EXPECT_EQ(answering->id, *c.chosen);
    return;
  }
  // With no answer, opening the window gives "No window system was found: " then each reason
  // joined by "; " in the order tried, or "none was tried" for an empty list.
  auto opened = port->OpenWindow(VestranDescription(), 1, {});
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), (RunError{error::kDeviceError, c.error}));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ChooserTest,
    ::testing::Values(
        ChooserCase{"WaylandAnswers", {{1, ""}, {2, ""}}, 1, "", 1},
        ChooserCase{"X11AfterWayland", {{std::nullopt, "no compositor"}, {2, ""}}, 2, "", 2},
        ChooserCase{"NeitherAnswers",
                    {{std::nullopt, "no compositor"}, {std::nullopt, "no X display"}},
                    std::nullopt,
                    "No window system was found: no compositor; no X display",
                    2},
        ChooserCase{"NoneTried", {}, std::nullopt, "No window system was found: none was tried", 0}),
    [](const ::testing::TestParamInfo<ChooserCase>& info) { return info.param.name; });

// A runtime folder of the test's own holding a compositor's socket (bound, never listened on)
// and a file that is not one; removed with what it holds.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    char name[] = "/tmp/twilk-runtime-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so `name` then holds the created folder's path.
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
    std::ofstream(path_ / "not-a-socket") << "a file\n";
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (path_ / "wayland-0").string();
    // At most sizeof sun_path - 1 characters are copied, so the zero-filled last byte stays the
    // terminator; bind is what makes the socket file appear as wayland-0.
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot make a socket in " + path_.string());
    }
  }
  ~RuntimeFolder() {
    // remove_all then takes the socket file along with not-a-socket and the folder.
    if (socket_ >= 0) ::close(socket_);
    std::filesystem::remove_all(path_);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
  int socket_ = -1;
};

// The environment's three variables, unset where absent; "{runtime}" stands for the test's folder.
struct SocketCase {
  const char* name;
  std::optional<std::string> display;      // WAYLAND_DISPLAY
  std::optional<std::string> handed_over;  // WAYLAND_SOCKET
  std::optional<std::string> runtime_dir;  // XDG_RUNTIME_DIR
  std::string error;                       // empty where Wayland is tried
};

void PrintTo(const SocketCase& c, std::ostream* os) { *os << c.name; }

class CompositorSocketTest : public ::testing::TestWithParam<SocketCase> {};

TEST_P(CompositorSocketTest, TriesWaylandOnlyWhereTheSocketIsThere) {
  const SocketCase& c = GetParam();
  const RuntimeFolder runtime;
  const auto in_runtime = [&](std::string text) {
    // Replaces every "{runtime}" (9 characters) with the folder's path, e.g. "{runtime}/wayland-1"
    // becomes that folder followed by "/wayland-1".
    for (std::size_t at; (at = text.find("{runtime}")) != std::string::npos;) text.replace(at, 9, runtime.path());
    return text;
  };
  std::vector<std::string> values;
  // The lambda below hands out c_str() pointers into `values`; reserving room for all three
  // variables keeps emplace_back from reallocating and moving strings whose pointers were already
  // taken.
  values.reserve(3);
  const auto variable = [&](const std::optional<std::string>& value) -> const char* {
    // An unset value becomes a null pointer, so unset and empty stay different: an empty
    // WAYLAND_DISPLAY fails while an unset one falls back to wayland-0.
    return value ? values.emplace_back(in_runtime(*value)).c_str() : nullptr;
  };
  // The pointers stay valid while `values` and `runtime` live, which covers the call below.
  const WaylandEnvironment environment{variable(c.display), variable(c.handed_over), variable(c.runtime_dir)};
  const Status there = CompositorSocketIsThere(environment);
  if (c.error.empty()) {
    EXPECT_TRUE(there.ok()) << there.error().description;
  } else {
    ASSERT_FALSE(there.ok());
    // Expected errors get the same substitution, since they name the folder's path.
    EXPECT_EQ(there.error(), (RunError{error::kDeviceError, in_runtime(c.error)}));
  }
}

// Reads as "unset" in the table columns below.
const auto kUnset = std::nullopt;

// A handed-over socket counts as there without a runtime folder, yet an empty WAYLAND_DISPLAY
// fails even with one; an empty XDG_RUNTIME_DIR is reported as not set; a display given as a whole
// path needs no runtime folder.
INSTANTIATE_TEST_SUITE_P(
    Environments, CompositorSocketTest,
    ::testing::Values(
        SocketCase{"TheUsualSocketInTheRuntimeFolder", kUnset, kUnset, "{runtime}", ""},
        SocketCase{"ASocketNamedInTheRuntimeFolder", "wayland-0", kUnset, "{runtime}", ""},
        SocketCase{"ASocketByItsWholePathWithoutARuntimeFolder", "{runtime}/wayland-0", kUnset, kUnset, ""},
        SocketCase{"ASocketHandedOver", kUnset, "3", kUnset, ""},
        SocketCase{"EmptyDisplayAsksForX11", "", kUnset, "{runtime}", "Wayland: WAYLAND_DISPLAY is empty"},
        SocketCase{"EmptyDisplayAsksForX11EvenWithASocketHandedOver", "", "3", "{runtime}",
                   "Wayland: WAYLAND_DISPLAY is empty"},
        SocketCase{"NoRuntimeFolder", kUnset, kUnset, kUnset, "Wayland: XDG_RUNTIME_DIR is not set"},
        SocketCase{"AnEmptyRuntimeFolder", "wayland-0", kUnset, "", "Wayland: XDG_RUNTIME_DIR is not set"},
        SocketCase{"NoSocketThere", "wayland-1", kUnset, "{runtime}",
                   "Cannot connect to the Wayland compositor '{runtime}/wayland-1': No such file or directory"},
        SocketCase{"AFileThatIsNoSocket", "not-a-socket", kUnset, "{runtime}",
                   "Cannot connect to the Wayland compositor '{runtime}/not-a-socket': Socket operation on non-socket"}),
    [](const ::testing::TestParamInfo<SocketCase>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
