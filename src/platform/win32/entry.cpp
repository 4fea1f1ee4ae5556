// The program's life on Win32: the forms loop on this port, with the system's message box.
#include "platform/platform.h"
#include "platform/win32/resources.h"
#include "platform/win32/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  MessageBoxReporter reporter;
  Win32Resources resources;
  Win32Port port(reporter);
  return RunForm(description, resources, port, on_click);
}

}  // namespace twilk
