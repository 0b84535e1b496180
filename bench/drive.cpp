// The benchmark's caller and stopwatch. It runs a program as a board runs the door, with the caller on
// one end of a socket pair given to it as descriptor 3, plays a short script of caller steps and
// prints what it measured as key=value words on one line.
//
//   drive call [-C DIR] [-E NAME=VALUE]... STEP... -- PROGRAM ARG...
//     wait:TEXT   read until TEXT has arrived (after what the last step matched)
//     send:TEXT   send TEXT
//     type:TEXT   send TEXT and a carriage return
//     mark        note the time; printed as marks= (milliseconds since the first mark) and
//                 epochs= (seconds since 1970, to line up with strace -ttt)
//     pages       answer "Y" at every "Continue (Y/N)? " until "END OF FILE"; pages= counts them
//     idle:SECS   send nothing for that long
//     lines:A|B   send A, CR, B, CR... in one write: answers typed ahead of their prompts
//   The program must end with status 0 after the script; its CPU time, peak resident set and the bytes
//   the caller received follow.
//
//   drive start RUNS [-s FILE] [-r REFERENCE] -- PROGRAM ARG...
//     the median time from fork to the last byte of the first menu over RUNS runs; -s FILE writes the
//     bytes received as a C initializer, for the reference program that sends the same bytes; -r
//     starts REFERENCE after each run of the program, so that a drift of the machine's speed meets
//     both alike, and adds its median (reference_ms=) and its bytes (reference_bytes=)
//
//   drive time -- PROGRAM ARG...
//     wall and CPU time of one run (status 0 or 1), its standard output read and thrown away
//
//   drive idle SECS -C DIR [-C DIR]... [-E NAME=VALUE]... -- PROGRAM ARG...
//     one program in each DIR, all waiting at the first menu; the wake-ups (voluntary context
//     switches) and the CPU time of every thread of them over SECS, then "7" to each
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* MenuEnd = "Your choice (1-7): ";
constexpr int WaitLimitMs = 300000;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double EpochSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "drive: %s\n", why.c_str());
  std::exit(1);
}

struct Child {
  pid_t pid = -1;
  int caller = -1;
};

// The program starts in DIR with the line on descriptor 3, its keyboard empty and its local echo
// thrown away; standard error stays the bench's, so that a failing door says why.
Child Start(char** program, const char* dir, const std::vector<std::string>& environment) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) Fail("socketpair");
  Child child;
  child.pid = fork();
  if (child.pid < 0) Fail("fork");
  if (child.pid == 0) {
    int none = open("/dev/null", O_RDWR);
    dup2(none, 0);
    dup2(none, 1);
    dup2(pair[1], 3);
    for (int fd = 4; fd < 256; fd++) close(fd);
    setenv("PHONEDOOR_COM1", "fd:3", 1);
    unsetenv("PHONEDOOR_COM2");
    for (const std::string& assignment : environment) putenv(strdup(assignment.c_str()));
    if (dir != nullptr && chdir(dir) != 0) _exit(120);
    execv(program[0], program);
    _exit(127);
  }
  close(pair[1]);
  child.caller = pair[0];
  return child;
}

// Everything the caller has received, and how far the script has read it.
struct Received {
  std::string bytes;
  size_t seen = 0;

  // Reads once, waiting at most timeoutMs; false when the far side has closed.
  bool Drain(int fd, int timeoutMs) {
    pollfd want = {fd, POLLIN, 0};
    if (poll(&want, 1, timeoutMs) <= 0) return true;
    char block[65536];
    ssize_t got = read(fd, block, sizeof block);
    if (got <= 0) return false;
    bytes.append(block, static_cast<size_t>(got));
    return true;
  }

  // Waits for the first of the texts after what was seen; returns its index and moves past it.
  size_t WaitFirst(int fd, const std::vector<std::string>& texts) {
    double until = NowMs() + WaitLimitMs;
    for (;;) {
      size_t best = std::string::npos, which = 0;
      for (size_t i = 0; i < texts.size(); i++) {
        size_t at = bytes.find(texts[i], seen);
        if (at < best) best = at, which = i;
      }
      if (best != std::string::npos) {
        seen = best + texts[which].size();
        return which;
      }
      if (NowMs() > until || !Drain(fd, 50)) Fail("never received \"" + texts[0] + "\"; last bytes: " + Tail());
    }
  }

  std::string Tail() const {
    std::string tail = bytes.substr(bytes.size() > 120 ? bytes.size() - 120 : 0);
    for (char& c : tail)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
    return tail;
  }
};

void Send(int fd, const std::string& keys) {
  if (send(fd, keys.data(), keys.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(keys.size())) Fail("send");
}

void Type(int fd, const std::string& text) { Send(fd, text + "\r"); }

double CpuMs(const rusage& usage) {
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Reaps the child, draining the line meanwhile; fails unless it ended by itself with status 0.
rusage Reap(Child& child, Received& received) {
  double until = NowMs() + 10000;
  for (;;) {
    int status = 0;
    rusage usage{};
    pid_t done = wait4(child.pid, &status, WNOHANG, &usage);
    if (done == child.pid) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the program ended with status " + std::to_string(status));
      return usage;
    }
    if (NowMs() > until) {
      kill(child.pid, SIGKILL);
      Fail("the program did not end; last bytes: " + received.Tail());
    }
    if (!received.Drain(child.caller, 20)) usleep(1000);
  }
}

int Call(int argc, char** argv) {
  const char* dir = nullptr;
  std::vector<std::string> environment, steps;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
    if (std::strcmp(argv[i], "-C") == 0 && i + 1 < argc) dir = argv[++i];
    else if (std::strcmp(argv[i], "-E") == 0 && i + 1 < argc) environment.push_back(argv[++i]);
    else steps.push_back(argv[i]);
  }
  if (i + 1 >= argc) Fail("no program after --");
  Child child = Start(argv + i + 1, dir, environment);
  Received received;
  std::vector<double> marks, epochs;
  int pages = 0;
  for (const std::string& step : steps) {
    if (step == "mark") {
      marks.push_back(NowMs());
      epochs.push_back(EpochSeconds());
    } else if (step == "pages") {
      while (received.WaitFirst(child.caller, {"Continue (Y/N)? ", "END OF FILE"}) == 0) {
        Type(child.caller, "Y");
        pages++;
      }
    } else if (step.rfind("wait:", 0) == 0) {
      received.WaitFirst(child.caller, {step.substr(5)});
    } else if (step.rfind("send:", 0) == 0) {
      Send(child.caller, step.substr(5));
    } else if (step.rfind("type:", 0) == 0) {
      Type(child.caller, step.substr(5));
    } else if (step.rfind("lines:", 0) == 0) {
      std::string keys = step.substr(6) + "|";
      for (char& c : keys)
        if (c == '|') c = '\r';
      Send(child.caller, keys);
    } else if (step.rfind("idle:", 0) == 0) {
      usleep(static_cast<useconds_t>(std::atof(step.c_str() + 5) * 1e6));
    } else {
      Fail("unknown step " + step);
    }
  }
  rusage usage = Reap(child, received);
  std::printf("marks=");
  for (size_t m = 0; m < marks.size(); m++) std::printf("%s%.3f", m ? "," : "", marks[m] - marks[0]);
  std::printf(" epochs=");
  for (size_t m = 0; m < epochs.size(); m++) std::printf("%s%.6f", m ? "," : "", epochs[m]);
  std::printf(" pages=%d cpu_ms=%.1f rss_kb=%ld received=%zu\n", pages, CpuMs(usage), usage.ru_maxrss,
              received.bytes.size());
  return 0;
}

void SaveInitializer(const std::string& bytes, const char* path) {
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) Fail(std::string("cannot write ") + path);
  for (unsigned char c : bytes) std::fprintf(out, "%u,", c);
  std::fprintf(out, "\n");
  std::fclose(out);
}

// One start: from fork to the end of the first menu. The program is then killed; a door would wait
// for a key, and the reference has already ended.
double OneStart(char** program, std::string* bytes) {
  double begin = NowMs();
  Child child = Start(program, nullptr, {});
  Received received;
  received.WaitFirst(child.caller, {MenuEnd});
  double took = NowMs() - begin;
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  close(child.caller);
  *bytes = received.bytes;
  return took;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int StartUp(int argc, char** argv) {
  if (argc < 4) Fail("start RUNS [-s FILE] [-r REFERENCE] -- PROGRAM");
  int runs = std::atoi(argv[2]);
  const char* save = nullptr;
  char* reference[] = {nullptr, nullptr};
  int i = 3;
  for (; i + 1 < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
    if (std::strcmp(argv[i], "-s") == 0) save = argv[i + 1];
    else if (std::strcmp(argv[i], "-r") == 0) reference[0] = argv[i + 1];
    else Fail(std::string("start: unknown option ") + argv[i]);
  }
  if (i + 1 >= argc || std::strcmp(argv[i], "--") != 0) Fail("no program after --");
  std::vector<double> times, referenceTimes;
  std::string bytes, referenceBytes;
  for (int run = 0; run < runs; run++) {
    times.push_back(OneStart(argv + i + 1, &bytes));
    if (reference[0] != nullptr) referenceTimes.push_back(OneStart(reference, &referenceBytes));
  }
  if (save != nullptr) SaveInitializer(bytes, save);
  std::printf("median_ms=%.3f bytes=%zu", Median(times), bytes.size());
  if (reference[0] != nullptr)
    std::printf(" reference_ms=%.3f reference_bytes=%zu", Median(referenceTimes), referenceBytes.size());
  std::printf("\n");
  return 0;
}

// Standard output goes to a pipe that is read and thrown away: grep stops at the first match when
// it sees that its output is /dev/null.
int Time(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) Fail("time -- PROGRAM");
  int out[2];
  if (pipe(out) != 0) Fail("pipe");
  double begin = NowMs();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  close(out[1]);
  char block[4096];
  while (read(out[0], block, sizeof block) > 0) {
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double wall = NowMs() - begin;
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) Fail(std::string(argv[3]) + " failed");
  std::printf("wall_ms=%.3f cpu_ms=%.1f\n", wall, CpuMs(usage));
  return 0;
}

// The wake-ups and the CPU time so far of every thread of a process, from /proc.
struct Threads {
  long wakeUps = 0;
  double cpuMs = 0;
  int count = 0;
};

long StatusField(const std::string& path, const char* name) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return 0;
  char line[256];
  long value = 0;
  size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, in) != nullptr)
    if (std::strncmp(line, name, length) == 0) value = std::atol(line + length);
  std::fclose(in);
  return value;
}

Threads CountThreads(pid_t pid) {
  Threads threads;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) Fail("no " + tasks);
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string task = tasks + "/" + entry->d_name;
    threads.wakeUps += StatusField(task + "/status", "voluntary_ctxt_switches:");
    FILE* in = std::fopen((task + "/schedstat").c_str(), "r");
    unsigned long long ns = 0;
    if (in != nullptr && std::fscanf(in, "%llu", &ns) == 1) threads.cpuMs += ns / 1e6;
    if (in != nullptr) std::fclose(in);
    threads.count++;
  }
  closedir(dir);
  return threads;
}

int Idle(int argc, char** argv) {
  if (argc < 3) Fail("idle SECS -C DIR... -- PROGRAM");
  double seconds = std::atof(argv[2]);
  std::vector<const char*> dirs;
  std::vector<std::string> environment;
  int i = 3;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
    if (std::strcmp(argv[i], "-C") == 0 && i + 1 < argc) dirs.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "-E") == 0 && i + 1 < argc) environment.push_back(argv[++i]);
    else Fail(std::string("unknown option ") + argv[i]);
  }
  if (i + 1 >= argc || dirs.empty()) Fail("no program after --, or no -C DIR");
  std::vector<Child> children;
  std::vector<Received> received(dirs.size());
  for (size_t n = 0; n < dirs.size(); n++) {
    children.push_back(Start(argv + i + 1, dirs[n], environment));
    received[n].WaitFirst(children[n].caller, {MenuEnd});
  }
  std::vector<Threads> before;
  for (const Child& child : children) before.push_back(CountThreads(child.pid));
  usleep(static_cast<useconds_t>(seconds * 1e6));
  long wakeUps = 0;
  double cpuMs = 0;
  int threads = 0;
  for (size_t n = 0; n < children.size(); n++) {
    Threads after = CountThreads(children[n].pid);
    wakeUps += after.wakeUps - before[n].wakeUps;
    cpuMs += after.cpuMs - before[n].cpuMs;
    threads += after.count;
  }
  for (size_t n = 0; n < children.size(); n++) {
    Type(children[n].caller, "7");
    Reap(children[n], received[n]);
  }
  std::printf("nodes=%zu threads=%d wakeups_per_s=%.1f per_node=%.2f cpu_ms=%.1f\n", children.size(), threads,
              wakeUps / seconds, wakeUps / seconds / children.size(), cpuMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "call") return Call(argc, argv);
  if (mode == "start") return StartUp(argc, argv);
  if (mode == "time") return Time(argc, argv);
  if (mode == "idle") return Idle(argc, argv);
  Fail("usage: drive call|start|time|idle ...");
}
