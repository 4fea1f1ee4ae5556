// The exclamations a cycle prints, chosen by its radius from a fixed table of seven rows.
#pragma once

#include <array>
#include <string_view>

#include "surface/drawing_surface.h"

namespace twilk {

struct ExclamationRow {
  int divisor;
  std::string_view text;
  TextEnding ending;
};

// The spaces are part of the texts: they lay the praise out across the line.
inline constexpr std::array<ExclamationRow, 7> ExclamationSchedule = {
    ExclamationRow{40, "VESTRAN!", EndsLine},
    ExclamationRow{45, "           JEHOVAH", Continues},
    ExclamationRow{50, "                                VESTRAN!", EndsLine},
    ExclamationRow{24, "Hallejulah!", EndsLine},
    ExclamationRow{28, "JEHOVAH!", EndsLine},
    ExclamationRow{37, "                          LORD!                                          LORD GOD ABOVE!", EndsLine},
    ExclamationRow{41, "                                                  HOLY! HOLY! HOLY!", EndsLine},
};

// A row prints when the radius leaves a remainder below 3 by its divisor.
constexpr bool RowPrints(const ExclamationRow& row, int radius) { return radius % row.divisor < 3; }

class RunObserver;

// Prints every row that the radius selects, in table order, from the current print position, and
// tells `observer` (optional) of each as cycle `cycle`'s.
Status PrintExclamations(DrawingSurface& surface, int radius, int cycle = 0, RunObserver* observer = nullptr);

}  // namespace twilk
