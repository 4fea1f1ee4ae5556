// The one door to Xlib: the program's files reach it through this header alone, never through an
// X11 header of their own.
//
// Xlib defines macros named like the program's own words (Status, None, Bool, True...). Status,
// the program's result type, is dropped here once Xlib's declarations are read; the others stay,
// so this header goes after the program's own headers, whose names they would otherwise replace.
#pragma once

#include <SDL_syswm.h>  // brings in Xlib itself where SDL was built for X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Status
