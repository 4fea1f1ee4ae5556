// twilk.exe: the VESTRAN window on the Win32 API. The forms runtime builds it from its
// description and runs it; a click runs the animation.
#include "animation/on_click.h"
#include "app/vestran.h"
#include "platform/win32/form.h"

int main() {
  return twilk::win32::RunForm(twilk::VestranDescription(),
                               [](twilk::DrawingSurface& surface, twilk::RandomSource& random) {
                                 return twilk::OnClick(surface, random).status();
                               });
}
