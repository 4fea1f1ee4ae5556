// twilk_window_probe: measures the real program in a real window from outside it, on the X display
// in $DISPLAY (scripts/bench.sh starts an Xvfb for it).
//
//   start:  from just before the program is started to the first moment the window on the screen
//           shows the picture, found by reading two blocks of the window's pixels back from the X
//           server every half millisecond and comparing them with the decoded picture. The window
//           is then asked to close. Each start comes 100 ms after the last program exited.
//   least:  (with --least) the same, for the least program that shows the picture
//           (twilk_least_window: libjpeg-turbo and one Xlib window), started in turn with the
//           program, one after the other, so that both see the same stretch of the machine's load.
//   run:    the program is started under `/usr/bin/time -v`; once the picture shows, the window
//           is clicked with xdotool and asked to close at once. The close request waits its turn
//           behind the run, so the program exits when the run is over: the time from the click
//           to the exit is the run, and the CPU the program used meanwhile is read from /proc
//           before the click and from time's report after. Peak memory is time's figure. With
//           --server-pid, the X server's CPU time over the same span is read from /proc too.
//   reference: (with --reference) after each run, the given program is run once to the end and
//           its CPU time taken from the kernel's account of it, so that runs and reference
//           alternate and share the machine's mood.
//
//   anatomy: (with --anatomy) twilk_startup_anatomy started afresh, to say where start-up goes.
//
// Prints one JSON object:
//   {"anatomy": [{...}, ...], "start_ms": [...], "least_start_ms": [...], "runs": [{...}, ...],
//    "reference_cpu_ms": [...]}.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/vestran.h"
#include "platform/platform.h"
#include "platform/sdl/x11/xlib.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kTitle = "VESTRAN TWILK";
constexpr auto kWindowTimeout = 20s;
constexpr auto kExitTimeout = 60s;
constexpr int kBlock = 48;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "twilk_window_probe: %s\n", message.c_str());
  std::exit(1);
}

// The program may go away while we read its window: an X error is noted, not fatal.
int x_errors = 0;
int IgnoreXError(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

// Starts the command; with `output`, its standard output goes to that file.
pid_t Spawn(const std::vector<std::string>& args, const char* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) Die("cannot start " + args[0] + ": " + std::strerror(failed));
  return pid;
}

// Waits for the child until `deadline`; kills it past that. Returns its wait status.
int Reap(pid_t pid, Clock::time_point deadline, const char* what) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Die(std::string(what) + " did not exit in time and was killed");
    }
    std::this_thread::sleep_for(1ms);
  }
  return status;
}

// The picture as the window should show it, in the X server's 24-bit 0xRRGGBB pixels.
struct Expected {
  twilk::PixelBuffer picture;
  std::vector<XRectangle> blocks;
};

Expected LoadExpected() {
  const twilk::FormDescription form = twilk::VestranDescription();
  auto decoded = twilk::OpenResources()->DecodePicture(form.picture);
  if (!decoded.ok()) Die("cannot decode the picture: " + decoded.error().description);
  Expected expected{std::move(decoded.value()), {}};
  const int w = std::min(expected.picture.width(), form.ClientWidthPixels());
  const int h = std::min(expected.picture.height(), form.ClientHeightPixels());
  if (w < 2 * kBlock || h < 2 * kBlock) Die("the picture is too small to recognise");
  // One block near the top-left corner and one near the far corner of the picture.
  expected.blocks.push_back({static_cast<short>(w / 8), static_cast<short>(h / 8), kBlock, kBlock});
  expected.blocks.push_back({static_cast<short>(w * 7 / 8 - kBlock), static_cast<short>(h * 7 / 8 - kBlock), kBlock, kBlock});
  return expected;
}

class Probe {
 public:
  Probe() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) Die("cannot open the X display; is DISPLAY set?");
    XSetErrorHandler(IgnoreXError);
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
  }
  ~Probe() { XCloseDisplay(display_); }

  // The next top-level window titled like ours to be mapped.
  Window WaitForWindow(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify && Titled(event.xmap.window)) return event.xmap.window;
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 5);
    }
    Die("no window titled \"" + std::string(kTitle) + "\" appeared");
  }

  bool ShowsPicture(Window window, const Expected& expected) {
    for (const XRectangle& block : expected.blocks) {
      XImage* image = XGetImage(display_, window, block.x, block.y, block.width, block.height, AllPlanes, ZPixmap);
      if (image == nullptr) return false;
      bool same = true;
      for (int y = 0; y < block.height && same; ++y) {
        for (int x = 0; x < block.width && same; ++x) {
          const unsigned long shown = XGetPixel(image, x, y) & 0x00FFFFFFul;
          same = shown == expected.picture.At(block.x + x, block.y + y);
        }
      }
      XDestroyImage(image);
      if (!same) return false;
    }
    return true;
  }

  void WaitForPicture(Window window, const Expected& expected, Clock::time_point deadline) {
    while (!ShowsPicture(window, expected)) {
      if (Clock::now() > deadline) Die("the window never showed the picture");
      std::this_thread::sleep_for(500us);
    }
  }

  void RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window_);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

  std::optional<pid_t> ProcessOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || data == nullptr) {
      return std::nullopt;
    }
    std::optional<pid_t> pid;
    if (count == 1 && format == 32) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    return pid;
  }

 private:
  bool Titled(Window window) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) == 0 || name == nullptr) return false;
    const bool ours = std::strcmp(name, kTitle) == 0;
    XFree(name);
    return ours;
  }

  Display* display_;
  Window root_;
  Atom protocols_;
  Atom delete_window_;
  Atom net_wm_pid_;
};

// User plus system CPU seconds of a live process, from /proc (clock-tick resolution).
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) user = std::stoull(field);
    if (number == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A figure from `/usr/bin/time -v`'s report, by the start of its line.
double TimeFigure(const std::string& report, const std::string& label) {
  const auto at = report.find(label);
  if (at == std::string::npos) Die("time's report has no \"" + label + "\"");
  return std::stod(report.substr(report.find(':', at + label.size()) + 1));
}

// Between one program's exit and the next start: the X server frees what the last client left (its
// window, its shared memory) after the exit, and a start that came at once would wait for that.
constexpr auto kSettle = 100ms;

double MeasureStart(Probe& probe, const Expected& expected, const std::vector<std::string>& program) {
  std::this_thread::sleep_for(kSettle);
  const auto start = Clock::now();
  const pid_t pid = Spawn(program);
  const Window window = probe.WaitForWindow(start + kWindowTimeout);
  probe.WaitForPicture(window, expected, start + kWindowTimeout);
  const double elapsed = MillisecondsBetween(start, Clock::now());
  probe.RequestClose(window);
  Reap(pid, Clock::now() + kExitTimeout, "the program");
  return elapsed;
}

struct RunFigures {
  double run_ms = 0;
  double run_cpu_ms = 0;
  double process_cpu_ms = 0;
  double server_cpu_ms = 0;
  double max_rss_kb = 0;
};

RunFigures MeasureRun(Probe& probe, const Expected& expected, const std::vector<std::string>& program,
                      const std::string& report_path, pid_t server) {
  std::vector<std::string> timed = {"/usr/bin/time", "-v", "-o", report_path};
  timed.insert(timed.end(), program.begin(), program.end());
  const auto start = Clock::now();
  const pid_t pid = Spawn(timed);
  const Window window = probe.WaitForWindow(start + kWindowTimeout);
  probe.WaitForPicture(window, expected, start + kWindowTimeout);
  const auto program_pid = probe.ProcessOf(window);
  if (!program_pid) Die("the window does not say which process it belongs to");
  std::this_thread::sleep_for(200ms);  // let start-up settle

  const twilk::FormDescription form = twilk::VestranDescription();
  const std::string id = std::to_string(window);
  const double cpu_before = CpuSeconds(*program_pid);
  const double server_before = server > 0 ? CpuSeconds(server) : 0;
  const auto click = Clock::now();
  const pid_t xdotool = Spawn({"xdotool", "mousemove", "--window", id, std::to_string(form.ClientWidthPixels() / 2),
                               std::to_string(form.ClientHeightPixels() / 2), "click", "1"});
  if (int status = Reap(xdotool, Clock::now() + 10s, "xdotool"); !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Die("xdotool could not click the window");
  }
  probe.RequestClose(window);
  const int status = Reap(pid, Clock::now() + kExitTimeout, "the program");
  const auto end = Clock::now();
  const double server_after = server > 0 ? CpuSeconds(server) : 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("the program did not exit cleanly");

  std::ifstream file(report_path);
  std::stringstream report;
  report << file.rdbuf();
  RunFigures figures;
  figures.run_ms = MillisecondsBetween(click, end);
  figures.process_cpu_ms = (TimeFigure(report.str(), "User time (seconds)") + TimeFigure(report.str(), "System time (seconds)")) * 1e3;
  figures.run_cpu_ms = figures.process_cpu_ms - cpu_before * 1e3;
  figures.max_rss_kb = TimeFigure(report.str(), "Maximum resident set size (kbytes)");
  figures.server_cpu_ms = (server_after - server_before) * 1e3;
  return figures;
}

// User plus system CPU milliseconds of one whole run of `program`, its output thrown away.
double MeasureReference(const std::vector<std::string>& program) {
  const pid_t pid = Spawn(program, "/dev/null");
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Die("the reference program failed");
  }
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One fresh start of twilk_startup_anatomy, told when it was started; its JSON line.
std::string MeasureAnatomy(const std::string& anatomy, const std::string& output_path) {
  std::this_thread::sleep_for(kSettle);
  const auto start = Clock::now();
  const pid_t pid = Spawn({anatomy, std::to_string(start.time_since_epoch().count())}, output_path.c_str());
  if (int status = Reap(pid, Clock::now() + kExitTimeout, "the anatomy"); !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Die("the start-up anatomy failed");
  }
  std::ifstream file(output_path);
  std::string line;
  if (!std::getline(file, line) || line.empty() || line[0] != '{') Die("the start-up anatomy printed nothing");
  return line;
}

int Usage() {
  std::fputs(
      "usage: twilk_window_probe [--starts N] [--runs N] [--anatomy N PROGRAM] [--scratch FILE] [--server-pid PID]\n"
      "                          [--reference PROGRAM ARG] [--least PROGRAM PICTURE] -- PROGRAM [ARG ...]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int starts = 10;
  int runs = 3;
  int anatomies = 0;
  std::string anatomy;
  std::string scratch = "/tmp/twilk-window-probe.txt";
  pid_t server = 0;
  std::vector<std::string> reference;
  std::vector<std::string> least;
  std::vector<std::string> program;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      program.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) return Usage();
    if (arg == "--starts") {
      starts = std::atoi(argv[++i]);
    } else if (arg == "--runs") {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--anatomy" && i + 2 < argc) {
      anatomies = std::atoi(argv[++i]);
      anatomy = argv[++i];
    } else if (arg == "--scratch") {
      scratch = argv[++i];
    } else if (arg == "--server-pid") {
      server = static_cast<pid_t>(std::atoi(argv[++i]));
    } else if (arg == "--reference" && i + 2 < argc) {
      reference = {argv[i + 1], argv[i + 2]};
      i += 2;
    } else if (arg == "--least" && i + 2 < argc) {
      least = {argv[i + 1], argv[i + 2]};
      i += 2;
    } else {
      return Usage();
    }
  }
  if (program.empty()) return Usage();

  const Expected expected = LoadExpected();
  Probe probe;
  // One start of each not counted: the font cache and the programs' pages are warm after it.
  MeasureStart(probe, expected, program);
  if (!least.empty()) MeasureStart(probe, expected, least);
  std::vector<double> start_ms;
  std::vector<double> least_start_ms;
  for (int i = 0; i < starts; ++i) {
    start_ms.push_back(MeasureStart(probe, expected, program));
    if (!least.empty()) least_start_ms.push_back(MeasureStart(probe, expected, least));
  }
  std::vector<RunFigures> run_figures;
  std::vector<double> reference_cpu_ms;
  for (int i = 0; i < runs; ++i) {
    run_figures.push_back(MeasureRun(probe, expected, program, scratch, server));
    if (!reference.empty()) reference_cpu_ms.push_back(MeasureReference(reference));
  }

  std::vector<std::string> anatomy_lines;
  if (anatomies > 0) MeasureAnatomy(anatomy, scratch);  // not counted, as above
  for (int i = 0; i < anatomies; ++i) anatomy_lines.push_back(MeasureAnatomy(anatomy, scratch));
  std::remove(scratch.c_str());

  std::printf("{\"anatomy\": [");
  for (std::size_t i = 0; i < anatomy_lines.size(); ++i) std::printf("%s%s", i ? ", " : "", anatomy_lines[i].c_str());
  std::printf("], \"start_ms\": [");
  for (std::size_t i = 0; i < start_ms.size(); ++i) std::printf("%s%.3f", i ? ", " : "", start_ms[i]);
  std::printf("], \"least_start_ms\": [");
  for (std::size_t i = 0; i < least_start_ms.size(); ++i) std::printf("%s%.3f", i ? ", " : "", least_start_ms[i]);
  std::printf("], \"runs\": [");
  for (std::size_t i = 0; i < run_figures.size(); ++i) {
    const RunFigures& f = run_figures[i];
    std::printf(
        "%s{\"run_ms\": %.3f, \"run_cpu_ms\": %.1f, \"process_cpu_ms\": %.1f, \"server_cpu_ms\": %.1f, \"max_rss_kb\": %.0f}",
        i ? ", " : "", f.run_ms, f.run_cpu_ms, f.process_cpu_ms, f.server_cpu_ms, f.max_rss_kb);
  }
  std::printf("], \"reference_cpu_ms\": [");
  for (std::size_t i = 0; i < reference_cpu_ms.size(); ++i) std::printf("%s%.1f", i ? ", " : "", reference_cpu_ms[i]);
  std::printf("], \"x_errors\": %d}\n", x_errors);
  return 0;
}
