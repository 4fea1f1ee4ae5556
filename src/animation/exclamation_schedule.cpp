/*
 * Prints each row the radius selects, in table order, stopping at the first failed status; without
 * an observer a row is only printed, while with one its position and width are taken before
 * printing and reported after.
 */
#include "animation/exclamation_schedule.h"

#include "animation/on_click.h"

namespace twilk {

Status PrintExclamations(DrawingSurface& surface, int radius, int cycle, RunObserver* observer) {
  for (std::size_t i = 0; i < ExclamationSchedule.size(); ++i) {
    const ExclamationRow& row = ExclamationSchedule[i];
    if (!RowPrints(row, radius)) continue;
    if (observer == nullptr) {
      if (Status printed = surface.PrintText(row.text, row.ending); !printed.ok()) return printed;
      continue;
    }
    // Rows are reported from 1, so the table's first row is row 1.
    RowReport report{cycle, static_cast<int>(i) + 1, row.text, row.ending, surface.CurrentPrintPosition(), 0};
    const auto width = surface.TextWidth(row.text);
    if (!width.ok()) return width.error();
    report.width = width.value();
    if (Status printed = surface.PrintText(row.text, row.ending); !printed.ok()) return printed;
    if (Status heard = observer->RowPrinted(report); !heard.ok()) return heard;
  }
  return {};
}

}  // namespace twilk
