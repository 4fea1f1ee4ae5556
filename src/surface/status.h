// Run-time errors: every service reports success or an error with a number and a description,
// and the caller turns an error into the fatal-error path.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace twilk {

struct RunError {
  int number = 0;
  std::string description;
  friend bool operator==(const RunError&, const RunError&) = default;
};

// The numbers the program raises itself, in the classic run-time error numbering; each has one
// meaning, wherever it is raised:
//   5   an operation was given a value it cannot take: a computed coordinate or size that is not
//       a number, a negative radius, an animation larger than its format holds
//   6   arithmetic went beyond its type
//   7   memory, or a buffer larger than the program will allocate
//   53  a file the program needs is not there or cannot be opened: the window's font
//   57  the window system, a system service or an output failed the program: the display, the
//       window, presenting, reading events, the font and text engines, encoding or writing a file
//   481 the picture or the icon cannot be decoded
namespace error {
inline constexpr int kInvalidArgument = 5;  // "Invalid procedure call or argument"
inline constexpr int kOverflow = 6;         // "Overflow"
inline constexpr int kOutOfMemory = 7;      // "Out of memory"
inline constexpr int kFileNotFound = 53;    // "File not found"
inline constexpr int kDeviceError = 57;     // "Device I/O error"
inline constexpr int kInvalidPicture = 481; // "Invalid picture"

RunError Overflow();
RunError InvalidArgument();
RunError OutOfMemory();
}  // namespace error

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(RunError error) : error_(std::move(error)), ok_(false) {}  // NOLINT: implicit on purpose

  bool ok() const { return ok_; }
  const RunError& error() const { return error_; }

 private:
  RunError error_;
  bool ok_ = true;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}          // NOLINT: implicit on purpose
  Result(RunError error) : state_(std::move(error)) {}   // NOLINT: implicit on purpose

  bool ok() const { return state_.index() == 0; }
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  const RunError& error() const { return std::get<1>(state_); }
  Status status() const { return ok() ? Status() : Status(error()); }

 private:
  std::variant<T, RunError> state_;
};

}  // namespace twilk
