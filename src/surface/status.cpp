/*
 * Builds the RunError values the program raises itself, pairing each number with its fixed
 * description.
 */
#include "surface/status.h"

namespace twilk::error {

RunError Overflow() { return {kOverflow, "Overflow"}; }
RunError InvalidArgument() { return {kInvalidArgument, "Invalid procedure call or argument"}; }
RunError OutOfMemory() { return {kOutOfMemory, "Out of memory"}; }

}  // namespace twilk::error
