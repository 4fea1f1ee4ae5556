// An Xvfb server of the tests' own, on a free display, ended with the object: the port's tests
// never touch the display the user works on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace twilk::testing {

class TestDisplay {
 public:
  // A 24-bit screen; `extra` arguments go to Xvfb as they are ("-extension", "MIT-SHM").
  explicit TestDisplay(std::vector<std::string> extra = {});
  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  // ":N", or empty where Xvfb did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace twilk::testing
