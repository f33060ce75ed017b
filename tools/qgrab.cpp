// Captures what an X display shows, for the whole-program tests, cheaply
// enough to poll a 4K screen many times a second.
//
//   qgrab picture <window id> <out.rgb>
//     The 800x600 picture as the window shows it: the largest rectangle of
//     its aspect that fits the window, centred (as the program places it),
//     each picture pixel read at the middle of its block, where a scaled
//     picture shows that pixel unblended (a plain copy at 1:1). Prints the
//     window's size, "WxH".
//   qgrab screen <out.rgb> [WxH+X+Y ...]
//     The whole screen at its own size. Prints "W H" and the box of the
//     screen that is not black, "w h x y" (0 0 0 0 when all is black); then,
//     on a line of its own for each rectangle given (a monitor), the box
//     that is not black inside it, "w h x y" in screen pixels.
//   qgrab pictures <window id> <folder> <pid> <count> <period ms>
//     Pictures as "picture" takes them, one every <period> milliseconds (or
//     as fast as the display gives them), into <folder>/1.rgb, 2.rgb, ...
//     until there are <count> or the file <folder>/stop appears. It waits
//     for a window not shown yet while <pid> lives. For each it prints
//     "n begin end ticks": when the capture began and ended (milliseconds
//     since 1970) and the processor ticks process <pid> had used by then.
//     One process and one connection: a capture costs a few milliseconds,
//     where starting qgrab for each costs tens, so the moment a picture
//     first showed is known that closely.
//   qgrab apart <a.rgb> <b.rgb> [WxH+X+Y]
//     How many colour bytes of two 800x600 pictures differ (inside the
//     rectangle, clipped to the picture, when one is given). Needs no
//     display: the tests poll with it many times a second, where comparing
//     through cmp or convert costs tens of milliseconds a poll. A file that
//     cannot be read as a picture differs in every byte.
//   qgrab png <in.rgb> <out.png>
//     An 800x600 picture as a PNG file, lightly compressed: the tests keep
//     dozens of steps, and starting an image converter for each cost more
//     than the rest of their work.
//   qgrab wait <window id> <pid> <limit ms> <period ms> <out.rgb> <condition>
//     Captures as "picture" does, one every <period>, in one process, until
//     the condition holds, <limit> has passed, the window cannot be read or
//     process <pid> has ended (0: none); the tests' waits poll with it.
//     Conditions: "stable BYTES [WxH+X+Y]" (two captures in a row fewer
//     bytes apart, inside the rectangle when one is given),
//     "apart REF.rgb ge|lt BYTES [WxH+X+Y]" (the capture that far from REF),
//     "still REF.rgb BYTES" (the picture stays fewer bytes from REF until the
//     limit). The last capture goes to <out.rgb> and the window's size is
//     printed. Exits 0 when the condition held, 1 when the window could not
//     be read, 3 when <pid> ended, 4 when the limit passed first (for
//     "still": when the picture changed).
//
// Files are raw bytes red, green, blue, row by row. Exits 1 when the window
// cannot be read (gone, unmapped), 2 on a usage error. The pixels come
// through shared memory where the server offers it: a 4K screen through the
// socket costs more than all the rest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <png.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPictureW = 800, kPictureH = 600;

struct Rgb {
  uint8_t r, g, b;
};

// An error of the request (a window that went meanwhile) fails the capture
// instead of ending the process, as Xlib's own handler would.
bool g_failed = false;
int OnError(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A shared memory segment the server writes captures into, kept from one
// capture to the next of a process: making a segment for each capture
// costs the kernel more than the copy.
class SharedImage {
 public:
  explicit SharedImage(Display* display) : display_(display) {}
  ~SharedImage() { Release(); }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // The rectangle's pixels; null when the server offers no shared memory
  // or the request fails.
  XImage* Read(Window window, int x, int y, int w, int h) {
    if (image_ == nullptr || w != w_ || h != h_) {
      Release();
      if (!Make(w, h)) return nullptr;
    }
    const bool ok = XShmGetImage(display_, window, image_, x, y, AllPlanes) != 0;
    XSync(display_, False);
    return ok && !g_failed ? image_ : nullptr;
  }

 private:
  bool Make(int w, int h) {
    if (!XShmQueryExtension(display_)) return false;
    const int screen = DefaultScreen(display_);
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen),
                             static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr, &shm_,
                             static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (image_ == nullptr) return false;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(h),
                        IPC_CREAT | 0600);
    char* data = shm_.shmid >= 0 ? static_cast<char*>(shmat(shm_.shmid, nullptr, 0)) : nullptr;
    shm_.shmaddr = image_->data = data == reinterpret_cast<char*>(-1) ? nullptr : data;
    shm_.readOnly = False;
    attached_ = image_->data != nullptr && XShmAttach(display_, &shm_) != 0;
    XSync(display_, False);
    attached_ = attached_ && !g_failed;
    // Marked for removal now, it goes when both sides have let it go, even
    // if this process is killed.
    if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    w_ = w;
    h_ = h;
    if (!attached_) Release();
    return attached_;
  }
  void Release() {
    if (image_ == nullptr) return;
    if (attached_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);
    }
    if (image_->data != nullptr) shmdt(image_->data);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    attached_ = false;
  }

  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool attached_ = false;
  int w_ = 0, h_ = 0;
};

// The pixels of a rectangle of a drawable, read in one request: through the
// shared segment where the server offers one, else through the socket.
class Capture {
 public:
  Capture(SharedImage* shared, Display* display, Window window, int x, int y, int w, int h) {
    image_ = shared->Read(window, x, y, w, h);
    shared_ = image_ != nullptr;
    g_failed = false;
    if (!shared_) {
      image_ = XGetImage(display, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                         ZPixmap);
      XSync(display, False);
      if (g_failed && image_ != nullptr) {
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
    if (image_ == nullptr) return;
    rs_ = MaskShift(image_->red_mask);
    gs_ = MaskShift(image_->green_mask);
    bs_ = MaskShift(image_->blue_mask);
    direct_ = image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst;
  }
  ~Capture() {
    if (image_ != nullptr && !shared_) XDestroyImage(image_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  bool Ok() const { return image_ != nullptr; }
  Rgb At(int x, int y) const {
    unsigned long p;
    if (direct_) {
      uint32_t v;
      std::memcpy(&v, image_->data + static_cast<ptrdiff_t>(y) * image_->bytes_per_line + 4 * x, 4);
      p = v;
    } else {
      p = XGetPixel(image_, x, y);
    }
    return Rgb{static_cast<uint8_t>((p & image_->red_mask) >> rs_),
               static_cast<uint8_t>((p & image_->green_mask) >> gs_),
               static_cast<uint8_t>((p & image_->blue_mask) >> bs_)};
  }

 private:
  XImage* image_ = nullptr;
  bool shared_ = false, direct_ = false;
  int rs_ = 0, gs_ = 0, bs_ = 0;
};

bool Write(const std::string& path, const std::vector<Rgb>& pixels) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(pixels.data(), sizeof(Rgb), pixels.size(), f) == pixels.size();
  return std::fclose(f) == 0 && ok;
}

// The picture pixel by pixel, each read at the middle of its block of the
// w x h rectangle that shows it (as tests/app/game_session.sh clicks it).
std::vector<Rgb> Sample(const Capture& from, int w, int h) {
  std::vector<Rgb> out(static_cast<size_t>(kPictureW) * kPictureH);
  int columns[kPictureW];
  for (int x = 0; x < kPictureW; ++x) columns[x] = (2 * x + 1) * w / (2 * kPictureW);
  Rgb* to = out.data();
  for (int y = 0; y < kPictureH; ++y) {
    const int row = (2 * y + 1) * h / (2 * kPictureH);
    for (int x = 0; x < kPictureW; ++x) *to++ = from.At(columns[x], row);
  }
  return out;
}

// Where the picture stands in a window of w x h (as tests/app/game_session.sh
// computes it, and the program fits it).
void Fit(int w, int h, int* x, int* y, int* pw, int* ph) {
  if (w * kPictureH <= h * kPictureW) {
    *pw = w;
    *ph = (w * 1200 + 800) / 1600;
  } else {
    *ph = h;
    *pw = (h * 1600 + 600) / 1200;
  }
  *x = (w - *pw) / 2;
  *y = (h - *ph) / 2;
}

// The picture as the window shows it now, with the window's size; false when
// the window cannot be read.
bool Grab(SharedImage* shared, Display* display, Window window, std::vector<Rgb>* picture, int* width,
          int* height) {
  XWindowAttributes a;
  if (XGetWindowAttributes(display, window, &a) == 0 || g_failed || a.map_state != IsViewable) return false;
  int x, y, pw, ph;
  Fit(a.width, a.height, &x, &y, &pw, &ph);
  if (pw <= 0 || ph <= 0) return false;
  const Capture capture(shared, display, window, x, y, pw, ph);
  if (!capture.Ok()) return false;
  *picture = Sample(capture, pw, ph);
  *width = a.width;
  *height = a.height;
  return true;
}

int Picture(SharedImage* shared, Display* display, Window window, const std::string& out, bool quiet) {
  std::vector<Rgb> picture;
  int w, h;
  if (!Grab(shared, display, window, &picture, &w, &h) || !Write(out, picture)) return 1;
  if (!quiet) std::printf("%dx%d\n", w, h);
  return 0;
}

long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The fields of a process's stat after its command name (which may hold
// spaces, so they start after its closing parenthesis); empty when the
// process is gone.
std::string StatFields(const std::string& pid) {
  FILE* f = std::fopen(("/proc/" + pid + "/stat").c_str(), "r");
  if (f == nullptr) return {};
  char line[1024];
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const char* rest = read ? std::strrchr(line, ')') : nullptr;
  return rest != nullptr ? std::string(rest + 1) : std::string();
}

// User plus system ticks of a process (fields 14 and 15 of its stat), -1
// when it is gone.
long long Ticks(const std::string& pid) {
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(StatFields(pid).c_str(), " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2)
    return -1;
  return static_cast<long long>(utime + stime);
}

int Pictures(SharedImage* shared, Display* display, Window window, const std::string& folder,
             const std::string& pid, int count, int period) {
  const std::string stop = folder + "/stop";
  struct stat st {};
  long long next = NowMs();
  for (int n = 1; n <= count && stat(stop.c_str(), &st) != 0; ++n) {
    const long long wait = next - NowMs();
    if (wait > 0) usleep(static_cast<useconds_t>(wait * 1000));
    const long long begin = NowMs();
    next = begin + period;
    if (Picture(shared, display, window, folder + "/" + std::to_string(n) + ".rgb", true) != 0) {
      // Not mapped yet, or going: wait for it while its process lives.
      if (Ticks(pid) < 0) return 1;
      --n;
      g_failed = false;
      next = NowMs() + 2;
      continue;
    }
    std::printf("%d %lld %lld %lld\n", n, begin, NowMs(), Ticks(pid));
    std::fflush(stdout);
  }
  return 0;
}

// Whether a pixel is lit: further from black than about 4% of full scale.
bool Lit(const Rgb& p) { return p.r * p.r + p.g * p.g + p.b * p.b > 3 * 10 * 10; }

// A rectangle given as "WxH+X+Y".
struct Rect {
  int w = 0, h = 0, x = 0, y = 0;
};

// False when `text` is no rectangle of a size >= 0.
bool ParseRect(const char* text, Rect* r) {
  char end;
  return std::sscanf(text, "%dx%d+%d+%d%c", &r->w, &r->h, &r->x, &r->y, &end) == 4 && r->w >= 0 && r->h >= 0;
}

// The box of lit pixels inside a rectangle of the screen (exclusive right
// and bottom edges); "w h x y", 0 0 0 0 when none is lit.
struct LitBox {
  int x0, y0, x1, y1;
  int left, top, right = -1, bottom = -1;
  LitBox(int x, int y, int w, int h) : x0(x), y0(y), x1(x + w), y1(y + h), left(x1), top(y1) {}
  void Note(int x, int y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return;
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  void Print() const {
    if (right < 0)
      std::printf("0 0 0 0\n");
    else
      std::printf("%d %d %d %d\n", right - left + 1, bottom - top + 1, left, top);
  }
};

int WholeScreen(SharedImage* shared, Display* display, const std::string& out, int region_count,
                char** region_texts) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes a;
  if (XGetWindowAttributes(display, root, &a) == 0) return 1;
  std::vector<LitBox> boxes{LitBox(0, 0, a.width, a.height)};
  for (int i = 0; i < region_count; ++i) {
    Rect r;
    if (!ParseRect(region_texts[i], &r)) {
      std::fprintf(stderr, "qgrab: %s is no rectangle WxH+X+Y\n", region_texts[i]);
      return 2;
    }
    boxes.emplace_back(r.x, r.y, r.w, r.h);
  }
  const Capture capture(shared, display, root, 0, 0, a.width, a.height);
  if (!capture.Ok()) return 1;
  std::vector<Rgb> pixels(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = capture.At(x, y);
      pixels[static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)] = p;
      if (Lit(p))
        for (LitBox& box : boxes) box.Note(x, y);
    }
  if (!Write(out, pixels)) return 1;
  std::printf("%d %d ", a.width, a.height);
  for (const LitBox& box : boxes) box.Print();
  return 0;
}

// A rectangle of the picture, clipped to it.
struct Region {
  int x0 = 0, y0 = 0, x1 = kPictureW, y1 = kPictureH;
};

// "WxH+X+Y"; false when the text is not one.
bool ParseRegion(const char* text, Region* region) {
  Rect r;
  if (!ParseRect(text, &r) || r.x < 0 || r.y < 0) return false;
  *region = Region{std::min(r.x, kPictureW), std::min(r.y, kPictureH), std::min(r.x + r.w, kPictureW),
                   std::min(r.y + r.h, kPictureH)};
  return true;
}

// A picture file; empty unless it holds exactly one 800x600 picture.
std::vector<Rgb> ReadPicture(const char* path) {
  std::vector<Rgb> picture(static_cast<size_t>(kPictureW) * kPictureH + 1);
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return {};
  const size_t got = std::fread(picture.data(), sizeof(Rgb), picture.size(), f);
  std::fclose(f);
  if (got != picture.size() - 1) return {};
  picture.pop_back();
  return picture;
}

// Colour bytes of the region that differ; all of them when a picture is
// missing.
long BytesApart(const std::vector<Rgb>& a, const std::vector<Rgb>& b, const Region& r) {
  if (a.empty() || b.empty()) return 3L * (r.x1 - r.x0) * (r.y1 - r.y0);
  long apart = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const Rgb& p = a[static_cast<size_t>(y) * kPictureW + static_cast<size_t>(x)];
      const Rgb& q = b[static_cast<size_t>(y) * kPictureW + static_cast<size_t>(x)];
      apart += (p.r != q.r) + (p.g != q.g) + (p.b != q.b);
    }
  return apart;
}

int Apart(const char* a_path, const char* b_path, const char* region_text) {
  Region region;
  if (region_text != nullptr && !ParseRegion(region_text, &region)) {
    std::fprintf(stderr, "qgrab: not a rectangle WxH+X+Y: %s\n", region_text);
    return 2;
  }
  std::printf("%ld\n", BytesApart(ReadPicture(a_path), ReadPicture(b_path), region));
  return 0;
}

int Png(const char* in, const char* out) {
  const std::vector<Rgb> picture = ReadPicture(in);
  if (picture.empty()) {
    std::fprintf(stderr, "qgrab: %s is no 800x600 picture\n", in);
    return 1;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureW;
  image.height = kPictureH;
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;
  if (png_image_write_to_file(&image, out, 0, picture.data(), kPictureW * 3, nullptr) == 0) {
    std::fprintf(stderr, "qgrab: cannot write %s: %s\n", out, image.message);
    return 1;
  }
  return 0;
}

// Whether process pid has ended: gone, or only an exit status (a zombie).
bool Ended(const std::string& pid) {
  if (pid == "0") return false;
  const std::string fields = StatFields(pid);
  return fields.size() < 2 || fields[1] == 'Z';
}

// What "wait" waits for, read from its arguments.
struct Condition {
  enum Kind { kStable, kApart, kStill } kind = kStable;
  std::vector<Rgb> reference;
  bool at_least = true;  // apart: "ge" BYTES, or "lt" BYTES
  long bytes = 0;
  Region region;
};

bool ParseCondition(int argc, char** argv, Condition* c) {
  const std::string kind = argc > 0 ? argv[0] : "";
  if (kind == "stable" && (argc == 2 || argc == 3)) {
    c->kind = Condition::kStable;
    c->bytes = std::atol(argv[1]);
    return argc == 2 || ParseRegion(argv[2], &c->region);
  }
  if (kind == "still" && argc == 3) {
    c->kind = Condition::kStill;
    c->reference = ReadPicture(argv[1]);
    c->bytes = std::atol(argv[2]);
    return true;
  }
  if (kind == "apart" && (argc == 4 || argc == 5)) {
    const std::string op = argv[2];
    if (op != "ge" && op != "lt") return false;
    c->kind = Condition::kApart;
    c->reference = ReadPicture(argv[1]);
    c->at_least = op == "ge";
    c->bytes = std::atol(argv[3]);
    return argc == 4 || ParseRegion(argv[4], &c->region);
  }
  return false;
}

// Captures the window every period until the condition holds, the time
// limit passes, the window cannot be read or process pid ends; the last
// capture goes to out and the window's size is printed ("WxH") when there
// was one. Exit codes: 0 the condition held (for "still": the picture
// stayed until the limit), 1 the window could not be read, 3 pid ended,
// 4 the limit passed (for "still": the picture changed).
int Wait(SharedImage* shared, Display* display, Window window, const std::string& pid, long limit,
         long period, const std::string& out, const Condition& c) {
  const long long end = NowMs() + limit;
  std::vector<Rgb> now, previous;
  int w = 0, h = 0, result = 4;
  for (;;) {
    if (Ended(pid)) {
      result = 3;
      break;
    }
    const long long begin = NowMs();
    previous.swap(now);
    if (!Grab(shared, display, window, &now, &w, &h)) {
      now.swap(previous);
      result = 1;
      break;
    }
    const long apart = BytesApart(now, c.kind == Condition::kStable ? previous : c.reference, c.region);
    if (c.kind == Condition::kStable && !previous.empty() && apart < c.bytes) {
      result = 0;
      break;
    }
    if (c.kind == Condition::kApart && (c.at_least ? apart >= c.bytes : apart < c.bytes)) {
      result = 0;
      break;
    }
    if (c.kind == Condition::kStill && apart >= c.bytes) break;
    if (begin >= end) {
      result = c.kind == Condition::kStill ? 0 : 4;
      break;
    }
    const long long next = std::min<long long>(begin + period, end) - NowMs();
    if (next > 0) usleep(static_cast<useconds_t>(next * 1000));
  }
  if (!now.empty()) {
    if (!Write(out, now)) return 1;
    std::printf("%dx%d\n", w, h);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "apart" && (argc == 4 || argc == 5))
    return Apart(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (mode == "png" && argc == 4) return Png(argv[2], argv[3]);
  Condition condition;
  const bool wait = mode == "wait" && argc >= 8 && ParseCondition(argc - 7, argv + 7, &condition);
  if (!((mode == "picture" && argc == 4) || (mode == "screen" && argc >= 3) ||
        (mode == "pictures" && argc == 7) || wait)) {
    std::fprintf(stderr,
                 "usage: qgrab picture <window id> <out.rgb> | qgrab screen <out.rgb> [WxH+X+Y ...] |"
                 " qgrab pictures <window id> <folder> <pid> <count> <period ms> |"
                 " qgrab apart <a.rgb> <b.rgb> [WxH+X+Y] | qgrab png <in.rgb> <out.png> |"
                 " qgrab wait <window id> <pid> <limit ms> <period ms> <out.rgb> <condition>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "qgrab: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(OnError);
  const auto window = [&] { return static_cast<Window>(std::strtoul(argv[2], nullptr, 0)); };
  int result;
  {
    SharedImage shared(display);  // let go before the display closes
    result = wait ? Wait(&shared, display, window(), argv[3], std::atol(argv[4]), std::atol(argv[5]), argv[6],
                         condition)
             : mode == "picture"  ? Picture(&shared, display, window(), argv[3], false)
             : mode == "pictures" ? Pictures(&shared, display, window(), argv[3], argv[4], std::atoi(argv[5]),
                                             std::atoi(argv[6]))
                                  : WholeScreen(&shared, display, argv[2], argc - 3, argv + 3);
  }
  XCloseDisplay(display);
  return result;
}
