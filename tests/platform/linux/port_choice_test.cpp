// ChooseLinuxPort: the first window system that answers is taken; where none does, opening the
// window fails with every reason, so that the fatal path reports them.
#include "platform/linux/port_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/vestran.h"

namespace twilk {
namespace {

class AnsweringPort final : public Port {
 public:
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

void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }

class ChooserTest : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(ChooserTest, TakesTheFirstThatAnswers) {
  const ChooserCase& c = GetParam();
  int asked = 0;
  std::vector<PortFactory> factories;
  for (const WindowSystem& system : c.in_order) {
    factories.push_back([&asked, system]() -> Result<std::unique_ptr<Port>> {
      ++asked;
      if (system.answers) return std::unique_ptr<Port>(new AnsweringPort(*system.answers));
      return RunError{error::kDeviceError, system.reason};
    });
  }
  std::unique_ptr<Port> port = ChooseLinuxPort(factories);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(asked, c.asked);
  if (c.chosen) {
    auto* answering = dynamic_cast<AnsweringPort*>(port.get());
    ASSERT_NE(answering, nullptr);
    EXPECT_EQ(answering->id, *c.chosen);
    return;
  }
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

}  // namespace
}  // namespace twilk
