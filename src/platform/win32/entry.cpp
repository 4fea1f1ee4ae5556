// The program's life on Win32: the forms loop on this port, with the system's message box.
#include "platform/platform.h"
#include "platform/win32/resources.h"
#include "platform/win32/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  win32::MessageBoxReporter reporter;
  win32::Win32Resources resources;
  win32::Win32Port port(reporter);
  return RunForm(description, resources, port, on_click);
}

}  // namespace twilk
