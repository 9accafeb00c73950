/* pace_probe: watches the desktop program scan a folder from outside, the way
 * a user meets it, and prints figures. Two things at once:
 *
 * - Responsiveness: every few milliseconds (jittered, so that pings fall at
 *   random moments of the program's work) it sends a _NET_WM_PING client
 *   message to the program's top-level window. Qt answers pings in its main
 *   thread while it handles X events, by sending the message back to the root
 *   window, where this probe listens. The round trip is the time an event
 *   arriving at that moment waits for the program's event loop. Several pings
 *   may be outstanding; each carries its sequence number.
 * - Progress: inotify on the scanned folder (and its subfolders with
 *   --recursive) sees each file opened and closed, so the scan's start, end
 *   and the number of distinct files read are known without touching the
 *   program.
 *
 * Two ways to start:
 *   pace_probe [options] --watch DIR -- PROGRAM ARGS...
 *       starts PROGRAM itself (the start mark is taken just before), finds
 *       its window when it is mapped (by _NET_WM_PID) and pings it from then on;
 *   pace_probe [options] --watch DIR --pid PID [--window WID] -- COMMAND ARGS...
 *       the program runs already: pings it while idle for --idle-ms, then takes
 *       the start mark and runs COMMAND (say `xdotool key Down`), which starts
 *       the scan.
 * The scan is over when --expect distinct files were read, or when no file
 * was opened or closed for --quiet-ms, or at --timeout. Pings go on for
 * --tail-ms after it (the idle program again), then the figures are printed,
 * the pings by when they were sent (before the start, at start-up before the
 * first file is opened, during the scan, after it), ending with one
 * `result key=value ...` line for scripts. The program is left running. Exit status: 0 when the scan was seen to its end, 1 when it
 * was cut short (timeout, program gone), 2 for bad arguments or set-up errors.
 */
#define _GNU_SOURCE /* ppoll, nftw's FTW_ACTIONRETVAL */

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

enum { kEchoCount = 20, kMaxSleepNs = 50 * 1000 * 1000, kDrainNs = 500 * 1000 * 1000 };
/* When a ping was sent: before the start (the idle program), while a program
 * started here starts up (before it opens the first file), during the scan
 * (up to the last file closed), after it (idle again). */
enum Phase { kBefore, kStartUp, kScan, kAfter, kPhases };
static const char* const kPhaseNames[kPhases] = {"before", "startup", "scan", "after"};

/* Options. */
static const char* g_watchDir;
static int g_recursive;
static long g_expect, g_quietMs = 10000, g_timeoutS = 600, g_idleMs = 1000, g_tailMs = 1000;
static double g_intervalMs = 5;
static pid_t g_pid;               /* the program; 0 until known */
static int g_launch = 1;          /* the command is the program itself */
static xcb_window_t g_window;     /* 0 until known */
static const char* g_samplesPath;
static const char* g_logPath;     /* the command's output */
static char** g_command;

/* The probe's own lateness after a timed sleep: replies read late make
 * delays look longer, so a busy machine shows here first. */
static long g_wakeUps, g_lateOver1;
static int64_t g_lateMax;

static int64_t Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void Die(const char* what) {
  fprintf(stderr, "pace_probe: %s\n", what);
  exit(2);
}

/* ------------------------------------------------------------------ pings */

typedef struct {
  int64_t sent, delay; /* delay -1: no reply yet */
} Ping;
static Ping* g_pings;
static size_t g_pingCount, g_pingCap;
static uint64_t g_rng;

static xcb_connection_t* g_x;
static xcb_window_t g_root;
static xcb_atom_t g_wmProtocols, g_netWmPing, g_netWmPid, g_echoAtom;
static uint32_t g_magic; /* in every ping, so that only our own replies count */

static xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(g_x, xcb_intern_atom(g_x, 0, (uint16_t)strlen(name), name), NULL);
  if (!r) Die("cannot intern an X atom");
  xcb_atom_t atom = r->atom;
  free(r);
  return atom;
}

/* The next gap between pings: the interval, 25% either way. */
static int64_t NextGapNs(void) {
  g_rng ^= g_rng << 13;
  g_rng ^= g_rng >> 7;
  g_rng ^= g_rng << 17;
  double f = 0.75 + 0.5 * (double)(g_rng >> 11) / (double)(1ULL << 53);
  return (int64_t)(g_intervalMs * f * 1e6);
}

static void SendMessage(xcb_window_t to, uint32_t mask, xcb_atom_t type, uint32_t d0, uint32_t d1,
                        uint32_t d2) {
  xcb_client_message_event_t m;
  memset(&m, 0, sizeof m);
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = to;
  m.type = type;
  m.data.data32[0] = d0;
  m.data.data32[1] = d1;
  m.data.data32[2] = d2;
  m.data.data32[3] = g_magic;
  xcb_send_event(g_x, 0, to, mask, (const char*)&m);
  xcb_flush(g_x);
}

static void SendPing(void) {
  if (g_pingCount == g_pingCap) {
    g_pingCap = g_pingCap ? 2 * g_pingCap : 4096;
    g_pings = realloc(g_pings, g_pingCap * sizeof *g_pings);
    if (!g_pings) Die("out of memory");
  }
  Ping* p = &g_pings[g_pingCount++];
  p->delay = -1;
  p->sent = Now();
  /* An empty event mask sends the message to the window's owner: the program. */
  SendMessage(g_window, 0, g_wmProtocols, g_netWmPing, (uint32_t)g_pingCount, g_window);
}

/* The program's mapped, ordinary top-level window, by _NET_WM_PID. */
static int IsProgramWindow(xcb_window_t w) {
  int found = 0;
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(g_x, xcb_get_window_attributes(g_x, w), NULL);
  if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect) {
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        g_x, xcb_get_property(g_x, 0, w, g_netWmPid, XCB_ATOM_CARDINAL, 0, 1), NULL);
    found = p && p->format == 32 && xcb_get_property_value_length(p) == 4 &&
            *(uint32_t*)xcb_get_property_value(p) == (uint32_t)g_pid;
    free(p);
  }
  free(a);
  return found;
}

static void FindWindow(void) {
  xcb_query_tree_reply_t* t = xcb_query_tree_reply(g_x, xcb_query_tree(g_x, g_root), NULL);
  if (!t) return;
  xcb_window_t* kids = xcb_query_tree_children(t);
  for (int i = 0; i < xcb_query_tree_children_length(t) && !g_window; ++i)
    if (IsProgramWindow(kids[i])) g_window = kids[i];
  free(t);
}

/* The X server's own share: messages this probe sends to the root window and
 * gets back itself, no program involved. Median in nanoseconds. */
static int CompareI64(const void* a, const void* b) {
  int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
  return (x > y) - (x < y);
}

static int64_t EchoMedianNs(void) {
  int64_t d[kEchoCount];
  for (int i = 0; i < kEchoCount; ++i) {
    int64_t t = Now();
    SendMessage(g_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, g_echoAtom, (uint32_t)i, 0, 0);
    d[i] = -1;
    while (d[i] < 0) {
      xcb_generic_event_t* e = xcb_wait_for_event(g_x);
      if (!e) Die("the X connection broke");
      const xcb_client_message_event_t* m = (const xcb_client_message_event_t*)e;
      if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == g_echoAtom &&
          m->data.data32[3] == g_magic && m->data.data32[0] == (uint32_t)i)
        d[i] = Now() - t;
      free(e); /* anything else now is of no interest */
    }
  }
  qsort(d, kEchoCount, sizeof d[0], CompareI64);
  return d[kEchoCount / 2];
}

/* ------------------------------------------------------------- file reads */

typedef struct {
  char* name; /* NULL: free slot */
  int wd;
  unsigned char opened, closed;
} FileSlot;
static FileSlot* g_files;
static size_t g_fileCap, g_fileUsed;
static int g_inotify, g_topWd;
static long g_opened, g_closed, g_reread, g_early, g_overflow;
static int64_t g_t0, g_firstDirOpen, g_firstFileOpen, g_lastClose, g_lastFileEvent;

static size_t HashOf(int wd, const char* name) {
  uint64_t h = 1469598103934665603ULL ^ (uint64_t)(unsigned)wd;
  for (; *name; ++name) h = (h ^ (unsigned char)*name) * 1099511628211ULL;
  return (size_t)h;
}

static FileSlot* Slot(int wd, const char* name) {
  if (2 * (g_fileUsed + 1) > g_fileCap) { /* half full at most */
    size_t oldCap = g_fileCap;
    FileSlot* old = g_files;
    g_fileCap = oldCap ? 2 * oldCap : 4096;
    g_files = calloc(g_fileCap, sizeof *g_files);
    if (!g_files) Die("out of memory");
    for (size_t i = 0; i < oldCap; ++i) {
      if (!old[i].name) continue;
      size_t j = HashOf(old[i].wd, old[i].name) & (g_fileCap - 1);
      while (g_files[j].name) j = (j + 1) & (g_fileCap - 1);
      g_files[j] = old[i];
    }
    free(old);
  }
  size_t j = HashOf(wd, name) & (g_fileCap - 1);
  while (g_files[j].name && (g_files[j].wd != wd || strcmp(g_files[j].name, name) != 0))
    j = (j + 1) & (g_fileCap - 1);
  if (!g_files[j].name) {
    g_files[j].name = strdup(name);
    if (!g_files[j].name) Die("out of memory");
    g_files[j].wd = wd;
    ++g_fileUsed;
  }
  return &g_files[j];
}

static const uint32_t kWatchMask = IN_OPEN | IN_CLOSE_NOWRITE | IN_ONLYDIR;

static int WatchFolder(const char* path, const struct stat* st, int type, struct FTW* ftw) {
  (void)st;
  if (type != FTW_D) return FTW_CONTINUE;
  /* Hidden folders are never scanned. */
  if (ftw->level > 0 && path[ftw->base] == '.') return FTW_SKIP_SUBTREE;
  if (ftw->level > 0 && inotify_add_watch(g_inotify, path, kWatchMask) < 0) {
    fprintf(stderr, "pace_probe: cannot watch %s: %s%s\n", path, strerror(errno),
            errno == ENOSPC ? " (raise /proc/sys/fs/inotify/max_user_watches)" : "");
    exit(2);
  }
  return FTW_CONTINUE;
}

static void SetUpWatches(void) {
  g_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (g_inotify < 0) Die("inotify_init1 failed");
  g_topWd = inotify_add_watch(g_inotify, g_watchDir, kWatchMask);
  if (g_topWd < 0) Die("cannot watch the folder");
  if (g_recursive && nftw(g_watchDir, WatchFolder, 64, FTW_PHYS | FTW_ACTIONRETVAL) != 0)
    Die("cannot walk the folder");
}

/* A folder's own opens tell when the scan lists it; files are counted by the
 * program's closes, each distinct file once. */
static void ReadFileEvents(void) {
  static char buf[64 * 1024] __attribute__((aligned(__alignof__(struct inotify_event))));
  for (;;) {
    ssize_t n = read(g_inotify, buf, sizeof buf);
    if (n <= 0) return;
    int64_t now = Now();
    for (char* p = buf; p < buf + n;) {
      const struct inotify_event* e = (const struct inotify_event*)p;
      p += sizeof *e + e->len;
      if (e->mask & IN_Q_OVERFLOW) ++g_overflow;
      if (e->len == 0) { /* the watched folder itself */
        if (e->wd == g_topWd && (e->mask & IN_OPEN) && g_t0 && !g_firstDirOpen)
          g_firstDirOpen = now;
        continue;
      }
      if (e->mask & IN_ISDIR) continue; /* a subfolder listed */
      if (!g_t0) { /* before the start mark: not the scan's */
        ++g_early;
        continue;
      }
      FileSlot* f = Slot(e->wd, e->name);
      g_lastFileEvent = now;
      if (e->mask & IN_OPEN) {
        if (!g_firstFileOpen) g_firstFileOpen = now;
        if (!f->opened) ++g_opened;
        f->opened = 1;
      }
      if (e->mask & IN_CLOSE_NOWRITE) {
        g_lastClose = now;
        if (f->closed) ++g_reread;
        else ++g_closed;
        f->closed = 1;
      }
    }
  }
}

/* ----------------------------------------------------------------- output */

/* A mark in ms from the start, and a duration in ms; -1 for none. */
static double Ms(int64_t t) { return t ? (double)(t - g_t0) / 1e6 : -1; }
static double Dur(int64_t ns) { return ns < 0 ? -1 : (double)ns / 1e6; }

static int PhaseOf(int64_t sent, int64_t scanEnd) {
  if (sent < g_t0) return kBefore;
  if (g_launch && (!g_firstFileOpen || sent < g_firstFileOpen)) return kStartUp;
  return sent <= scanEnd ? kScan : kAfter;
}

typedef struct {
  long count, over16, over50, lost;
  int64_t p50, p90, p99, max, oldestLost; /* ns; -1 without replies */
} PingStats;

static PingStats StatsOf(int phase, int64_t scanEnd, int64_t now) {
  PingStats s = {0, 0, 0, 0, -1, -1, -1, -1, 0};
  int64_t* d = malloc((g_pingCount + 1) * sizeof *d);
  if (!d) Die("out of memory");
  for (size_t i = 0; i < g_pingCount; ++i) {
    const Ping* p = &g_pings[i];
    int ph = PhaseOf(p->sent, scanEnd);
    if (ph != phase) continue;
    if (p->delay < 0) {
      ++s.lost;
      if (now - p->sent > s.oldestLost) s.oldestLost = now - p->sent;
      continue;
    }
    d[s.count++] = p->delay;
    s.over16 += p->delay > 16000000;
    s.over50 += p->delay > 50000000;
  }
  if (s.count) {
    qsort(d, (size_t)s.count, sizeof *d, CompareI64);
    /* Nearest rank: the smallest delay that this share of pings did not exceed. */
    s.p50 = d[(s.count * 50 + 99) / 100 - 1];
    s.p90 = d[(s.count * 90 + 99) / 100 - 1];
    s.p99 = d[(s.count * 99 + 99) / 100 - 1];
    s.max = d[s.count - 1];
  }
  free(d);
  return s;
}

static long StatusKb(const char* key) {
  char path[64], line[256];
  long kb = -1;
  snprintf(path, sizeof path, "/proc/%d/status", (int)g_pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, strlen(key)) == 0) kb = strtol(line + strlen(key), NULL, 10);
  fclose(f);
  return kb;
}

static void WriteSamples(int64_t scanEnd) {
  FILE* f = fopen(g_samplesPath, "w");
  if (!f) {
    perror(g_samplesPath);
    return;
  }
  fprintf(f, "# seq sent_ms delay_us phase (delay -1: no reply)\n");
  for (size_t i = 0; i < g_pingCount; ++i) {
    const Ping* p = &g_pings[i];
    int ph = PhaseOf(p->sent, scanEnd);
    fprintf(f, "%zu %.3f %.1f %s\n", i + 1, Ms(p->sent), p->delay < 0 ? -1 : p->delay / 1e3,
            kPhaseNames[ph]);
  }
  fclose(f);
}

/* ------------------------------------------------------------------- main */

static void Usage(void) {
  fprintf(stderr,
          "usage: pace_probe --watch DIR [--recursive] [--expect N] [--quiet-ms MS]\n"
          "         [--timeout S] [--interval MS] [--idle-ms MS] [--tail-ms MS]\n"
          "         [--pid PID [--window WID]] [--samples FILE] [--log FILE]\n"
          "         -- COMMAND [ARG...]\n"
          "Without --pid, COMMAND is the program (started here); with it, COMMAND starts\n"
          "the scan in the running program. See the top of bench/pace_probe.c.\n");
  exit(2);
}

static void ParseArgs(int argc, char** argv) {
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : NULL;
    if (strcmp(a, "--recursive") == 0) { g_recursive = 1; continue; }
    if (!v) Usage();
    ++i;
    if (strcmp(a, "--watch") == 0) g_watchDir = v;
    else if (strcmp(a, "--expect") == 0) g_expect = atol(v);
    else if (strcmp(a, "--quiet-ms") == 0) g_quietMs = atol(v);
    else if (strcmp(a, "--timeout") == 0) g_timeoutS = atol(v);
    else if (strcmp(a, "--interval") == 0) g_intervalMs = atof(v);
    else if (strcmp(a, "--idle-ms") == 0) g_idleMs = atol(v);
    else if (strcmp(a, "--tail-ms") == 0) g_tailMs = atol(v);
    else if (strcmp(a, "--pid") == 0) { g_pid = (pid_t)atol(v); g_launch = 0; }
    else if (strcmp(a, "--window") == 0) g_window = (xcb_window_t)strtoul(v, NULL, 0);
    else if (strcmp(a, "--samples") == 0) g_samplesPath = v;
    else if (strcmp(a, "--log") == 0) g_logPath = v;
    else Usage();
  }
  if (i + 1 >= argc || !g_watchDir || g_intervalMs <= 0 || g_timeoutS <= 0) Usage();
  g_command = argv + i + 1;
}

static pid_t Spawn(void) {
  pid_t p = fork();
  if (p < 0) Die("fork failed");
  if (p == 0) {
    int out = g_logPath ? open(g_logPath, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    execvp(g_command[0], g_command);
    fprintf(stderr, "pace_probe: cannot run %s: %s\n", g_command[0], strerror(errno));
    _exit(127);
  }
  return p;
}

static void PrintPings(int64_t scanEnd, int64_t now) {
  printf("pings: delay from sending to the reply, ms (%.1f ms apart, jittered)\n", g_intervalMs);
  printf("  %-7s %6s %8s %8s %8s %8s %6s %6s %5s\n", "phase", "count", "median", "p90", "p99",
         "worst", ">16ms", ">50ms", "lost");
  for (int ph = 0; ph < kPhases; ++ph) {
    PingStats s = StatsOf(ph, scanEnd, now);
    if (!s.count && !s.lost) continue;
    printf("  %-7s %6ld %8.3f %8.3f %8.3f %8.3f %6ld %6ld %5ld", kPhaseNames[ph], s.count,
           Dur(s.p50), Dur(s.p90), Dur(s.p99), Dur(s.max), s.over16, s.over50, s.lost);
    if (s.lost) printf("  (oldest unanswered: %.1f ms)", Dur(s.oldestLost));
    printf("\n");
  }
}

int main(int argc, char** argv) {
  ParseArgs(argc, argv);
  signal(SIGPIPE, SIG_IGN);
  int screenNum;
  g_x = xcb_connect(NULL, &screenNum);
  if (xcb_connection_has_error(g_x)) Die("cannot connect to the X server");
  fcntl(xcb_get_file_descriptor(g_x), F_SETFD, FD_CLOEXEC);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(g_x));
  for (; screenNum > 0 && it.rem; --screenNum) xcb_screen_next(&it);
  g_root = it.data->root;
  g_wmProtocols = Atom("WM_PROTOCOLS");
  g_netWmPing = Atom("_NET_WM_PING");
  g_netWmPid = Atom("_NET_WM_PID");
  g_echoAtom = Atom("_SOKURO_PACE_ECHO");
  g_magic = (uint32_t)getpid() ^ 0x50414345u;
  g_rng = (uint64_t)Now() ^ ((uint64_t)getpid() << 32) ^ 0x9e3779b97f4a7c15ULL;
  /* Qt sends ping replies to the root window for StructureNotify; the
   * SubstructureNotify brings the program's window when it is mapped. */
  uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(g_x, g_root, XCB_CW_EVENT_MASK, &mask);
  const int64_t echo = EchoMedianNs();

  SetUpWatches();
  if (!g_launch && !g_window) FindWindow();
  if (!g_launch && !g_window) Die("the program's window was not found (give --window)");

  int64_t now = Now(), idleEnd = g_launch ? now : now + g_idleMs * 1000000LL;
  int64_t nextPing = now, scanEnd = 0, tailEnd = 0, drainEnd = 0, windowFound = 0;
  int64_t commandEnd = 0;
  pid_t command = 0;
  int commandStatus = -1;
  const char* over = NULL;
  if (g_launch) {
    g_t0 = Now();
    g_pid = command = Spawn();
  }

  for (;;) {
    now = Now();
    /* The start, once the idle program has been pinged for a while. */
    if (!g_t0 && now >= idleEnd) {
      g_t0 = now;
      command = Spawn();
    }
    if (command && !commandEnd) {
      int status;
      if (waitpid(command, &status, WNOHANG) == command) {
        commandEnd = now;
        commandStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (g_launch && !over) over = "ended";
      }
    }
    if (!g_launch && !over && kill(g_pid, 0) != 0 && errno == ESRCH) over = "ended";
    if (g_t0 && !over) {
      if (g_expect > 0 && g_closed >= g_expect) over = "all";
      else if (g_quietMs > 0 && g_lastFileEvent && now - g_lastFileEvent >= g_quietMs * 1000000LL)
        over = "quiet";
      else if (now - g_t0 >= g_timeoutS * 1000000000LL) over = "timeout";
    }
    if (over && !scanEnd) {
      /* A scan seen to its end ends at its last file; a cut-short one goes on
       * now, and the program is not idle: no tail. */
      const int seen = strcmp(over, "all") == 0 || strcmp(over, "quiet") == 0;
      scanEnd = seen && g_lastClose ? g_lastClose : now;
      tailEnd = seen ? now + g_tailMs * 1000000LL : now;
    }
    if (tailEnd && now >= tailEnd && !drainEnd) drainEnd = now + kDrainNs;
    if (drainEnd) {
      size_t waiting = 0;
      for (size_t i = 0; i < g_pingCount; ++i) waiting += g_pings[i].delay < 0;
      if (!waiting || now >= drainEnd || strcmp(over, "ended") == 0) break;
    }
    if (g_window && !drainEnd && now >= nextPing) {
      SendPing();
      nextPing = now + NextGapNs();
    }

    /* Whatever xcb has read already first: poll() only sees the socket. */
    xcb_generic_event_t* e;
    while ((e = xcb_poll_for_event(g_x)) != NULL) {
      const uint8_t type = e->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        const xcb_client_message_event_t* m = (const xcb_client_message_event_t*)e;
        uint32_t seq = m->data.data32[1];
        if (m->type == g_wmProtocols && m->format == 32 && m->data.data32[0] == g_netWmPing &&
            m->data.data32[3] == g_magic && seq >= 1 && seq <= g_pingCount &&
            g_pings[seq - 1].delay < 0)
          g_pings[seq - 1].delay = Now() - g_pings[seq - 1].sent;
      } else if (type == XCB_MAP_NOTIFY && g_launch && !g_window) {
        const xcb_map_notify_event_t* m = (const xcb_map_notify_event_t*)e;
        if (IsProgramWindow(m->window)) {
          g_window = m->window;
          windowFound = nextPing = Now();
        }
      }
      free(e);
    }
    if (xcb_connection_has_error(g_x)) Die("the X connection broke");
    ReadFileEvents();

    int64_t wait = kMaxSleepNs;
    if (g_window && !drainEnd && nextPing - Now() < wait) wait = nextPing - Now();
    if (wait < 0) wait = 0;
    struct timespec ts = {(time_t)(wait / 1000000000), (long)(wait % 1000000000)};
    struct pollfd fds[2] = {{xcb_get_file_descriptor(g_x), POLLIN, 0}, {g_inotify, POLLIN, 0}};
    const int64_t due = Now() + wait;
    const int ready = ppoll(fds, 2, &ts, NULL);
    if (ready < 0 && errno != EINTR) Die("ppoll failed");
    if (ready == 0) { /* woken by the clock: how late, when the machine is busy */
      const int64_t late = Now() - due;
      ++g_wakeUps;
      g_lateOver1 += late > 1000000;
      if (late > g_lateMax) g_lateMax = late;
    }
  }
  now = Now();
  long hwm = StatusKb("VmHWM:"), rss = StatusKb("VmRSS:");

  /* Figures. */
  printf("pace_probe: program pid %d, window 0x%x; X server echo (no program) %.1f us\n",
         (int)g_pid, g_window, echo / 1e3);
  printf("marks, ms from the start (%s):\n", g_launch ? "the program started" : "the command run");
  if (!g_launch) printf("  command done        %10.1f  (exit status %d)\n", Ms(commandEnd), commandStatus);
  if (g_launch) printf("  window mapped       %10.1f\n", Ms(windowFound));
  printf("  first folder open   %10.1f\n  first file open     %10.1f\n  last file closed    %10.1f\n",
         Ms(g_firstDirOpen), Ms(g_firstFileOpen), Ms(g_lastClose));
  printf("scan over: %s; %ld distinct files read (expected %ld), %ld opened, %ld read again",
         over, g_closed, g_expect, g_opened, g_reread);
  if (g_early) printf(", %ld file events before the start", g_early);
  if (g_overflow) printf(", inotify queue OVERFLOWED %ld times (counts too low)", g_overflow);
  printf("\n");
  PrintPings(scanEnd, now);
  printf("peak resident size (VmHWM) %ld KB, now (VmRSS) %ld KB\n", hwm, rss);
  printf("the probe's own wake-ups: %ld, late by over 1 ms %ld, worst %.3f ms\n", g_wakeUps,
         g_lateOver1, Dur(g_lateMax));

  PingStats s = StatsOf(kScan, scanEnd, now);
  PingStats idle = StatsOf(g_launch ? kAfter : kBefore, scanEnd, now);
  PingStats start = StatsOf(kStartUp, scanEnd, now);
  printf("result over=%s pid=%d window=0x%x files=%ld expected=%ld opened=%ld reread=%ld "
         "early=%ld overflow=%ld start_to_end_ms=%.1f dir_to_end_ms=%.1f file_to_end_ms=%.1f "
         "window_ms=%.1f command_ms=%.1f scan_pings=%ld scan_p50_ms=%.3f scan_p90_ms=%.3f "
         "scan_p99_ms=%.3f scan_max_ms=%.3f scan_over16=%ld scan_over50=%ld scan_lost=%ld "
         "idle_pings=%ld idle_p50_ms=%.3f idle_p99_ms=%.3f idle_max_ms=%.3f echo_us=%.1f "
         "startup_pings=%ld startup_max_ms=%.3f late_max_ms=%.3f hwm_kb=%ld\n",
         over, (int)g_pid, g_window, g_closed, g_expect, g_opened, g_reread, g_early, g_overflow,
         Ms(g_lastClose), g_firstDirOpen && g_lastClose ? Dur(g_lastClose - g_firstDirOpen) : -1,
         g_firstFileOpen && g_lastClose ? Dur(g_lastClose - g_firstFileOpen) : -1, Ms(windowFound),
         Ms(commandEnd), s.count, Dur(s.p50), Dur(s.p90), Dur(s.p99), Dur(s.max), s.over16,
         s.over50, s.lost, idle.count, Dur(idle.p50), Dur(idle.p99), Dur(idle.max), echo / 1e3,
         start.count, Dur(start.max), Dur(g_lateMax), hwm);
  if (g_samplesPath) WriteSamples(scanEnd);
  fflush(stdout);
  return strcmp(over, "all") == 0 || strcmp(over, "quiet") == 0 ? 0 : 1;
}
