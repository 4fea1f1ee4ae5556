// twilk: the VESTRAN window. The forms runtime builds it from its description and runs it; a
// click runs the animation.
#include "animation/on_click.h"
#include "app/vestran.h"
#include "forms/form.h"

int main() {
  return twilk::RunForm(twilk::VestranDescription(), [](twilk::DrawingSurface& surface, twilk::RandomSource& random) {
    return twilk::OnClick(surface, random).status();
  });
}
