// A pointer device for a headless wlroots compositor, which has none: sway hands its seat the
// pointer capability only while some pointer is attached, and the tests then move and press its
// cursor through swaymsg. Creates a virtual pointer (wlr-virtual-pointer, declared here by hand:
// Debian ships no XML of it), says "ready" and keeps it until stdin closes.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Only the requests this program makes are declared with their arguments; the opcodes are the
// protocol's order.
const wl_message kPointerRequests[] = {
    {"motion", "uff", nullptr},        {"motion_absolute", "uuuuu", nullptr}, {"button", "uuu", nullptr},
    {"axis", "uuf", nullptr},          {"frame", "", nullptr},                {"axis_source", "u", nullptr},
    {"axis_stop", "uu", nullptr},      {"axis_discrete", "uufi", nullptr},    {"destroy", "", nullptr},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_message kManagerRequests[] = {{"create_virtual_pointer", "?on", kCreateTypes}};
const wl_interface kManager = {"zwlr_virtual_pointer_manager_v1", 1, 1, kManagerRequests, 0, nullptr};

wl_seat* seat = nullptr;
wl_proxy* manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0 && seat == nullptr) {
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, kManager.name) == 0) {
    manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
  }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::perror("virtual_pointer: cannot connect to the compositor");
    return 1;
  }
  const wl_registry_listener listener = {.global = Global, .global_remove = GlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
  if (wl_display_roundtrip(display) < 0 || manager == nullptr) {
    std::fprintf(stderr, "virtual_pointer: the compositor offers no %s\n", kManager.name);
    return 1;
  }
  wl_proxy* pointer = wl_proxy_marshal_constructor(manager, 0, &kVirtualPointer, seat, nullptr);
  if (pointer == nullptr || wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "virtual_pointer: no virtual pointer was made\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char rest[64];
  while (read(STDIN_FILENO, rest, sizeof rest) > 0) {
  }
  wl_display_disconnect(display);
  return 0;
}
