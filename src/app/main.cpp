// twilk: the VESTRAN window. The forms loop builds it from its description on this build's
// platform and runs it; a click runs the animation.
#include <cstdio>
#include <cstring>

#include "animation/on_click.h"
#include "app/version.h"
#include "app/vestran.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (version && argc == 2) {
      std::printf("%s\n", twilk::kVersionLine);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "twilk: unexpected argument '%s'; usage: twilk [--version]\n", argv[version ? 2 : 1]);
    return 2;
  }
  return twilk::RunOnPlatform(twilk::VestranDescription(),
                              [](twilk::DrawingSurface& surface, twilk::RandomSource& random) {
                                return twilk::OnClick(surface, random).status();
                              });
}
