// VESTRAN: the program's one window, as a stored description.
#pragma once

#include "forms/form_description.h"

namespace twilk {

// The description with the picture and icon the program carries inside it.
FormDescription VestranDescription();

}  // namespace twilk
