// One round trip to the X server.
#include "support/x_round_trip.h"

#include "platform/x11/xlib.h"

namespace twilk::bench {

void XConnection::RoundTrip() { XSync(display_, False); }

}  // namespace twilk::bench
