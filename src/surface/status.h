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

// The numbers the program raises itself, in the classic run-time error numbering.
namespace error {
inline constexpr int kInvalidArgument = 5;  // "Invalid procedure call or argument"
inline constexpr int kOverflow = 6;         // "Overflow"
inline constexpr int kOutOfMemory = 7;      // "Out of memory"
inline constexpr int kDivisionByZero = 11;  // "Division by zero"
inline constexpr int kFileNotFound = 53;    // "File not found"
inline constexpr int kInvalidPicture = 481; // "Invalid picture"
inline constexpr int kDeviceError = 57;     // "Device I/O error": the window system failed us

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
