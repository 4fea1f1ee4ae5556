// The entry every platform folder implements: the program's whole life on that platform's window
// system, from the window's description to the exit status; and, for programs without a window,
// the platform's resources alone.
#pragma once

#include <memory>

#include "forms/form_description.h"
#include "forms/form_loop.h"
#include "forms/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click);

// The picture decoder, the text face and the clock, with no window; they outlive whatever the
// surface made from them draws.
std::unique_ptr<Resources> OpenResources();

}  // namespace twilk
