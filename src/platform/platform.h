// The entry every platform folder implements: the program's whole life on that platform's window
// system, from the window's description to the exit status.
#pragma once

#include "forms/form_description.h"
#include "forms/form_loop.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click);

}  // namespace twilk
