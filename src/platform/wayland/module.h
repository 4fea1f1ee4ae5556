// The Wayland port as a module of its own (twilk-wayland.so), which the Linux entry loads only
// where a compositor's socket is there: a start on X11 never loads libwayland-client, xkbcommon,
// libdecor or what they bring. The module is built with the program and exports this one function.
#pragma once

#include <memory>

#include "forms/port.h"

// The port on the compositor that answers, or why none does, in `connected`.
extern "C" __attribute__((visibility("default"))) void twilk_connect_wayland_port(
    twilk::Result<std::unique_ptr<twilk::Port>>* connected);
