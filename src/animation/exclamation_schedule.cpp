#include "animation/exclamation_schedule.h"

namespace twilk {

Status PrintExclamations(DrawingSurface& surface, int radius) {
  for (const ExclamationRow& row : ExclamationSchedule) {
    if (!RowPrints(row, radius)) continue;
    if (Status printed = surface.PrintText(row.text, row.ending); !printed.ok()) return printed;
  }
  return {};
}

}  // namespace twilk
