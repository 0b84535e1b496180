// The DOS program in DOSBox as a launcher of the end-to-end tests. DOSBox runs headless with the node
// as C: (current) and a folder of the launcher's own as D:, holding PHONEDOR.COM, RUNDOOR.COM and
// RUNDOOR's files. The first serial port is DOSBox's soft modem listening on a free TCP port: the
// caller connects there, the modem rings and answers, and when the caller closes, the carrier drops.
// RUNDOOR (tests/dos/rundoor.cpp) starts the door only once the call is up, since DOSBox shows the
// door clear to send before anyone listens, and writes the status DOSBox itself cannot give. The
// caller dials only once RUNDOOR has the modem ready.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string FindDosbox() {
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/dosbox").c_str(), X_OK) == 0) return folder + "/dosbox";
  return "";
}

// A TCP port that nothing listens on just now, below the kernel's range for outgoing connections
// (32768 and up): DOSBox takes the port only once it has booted, and a port of that range may by
// then be the local end of some other test's connection.
int FreePort() {
  static std::mt19937 random(std::random_device{}());
  for (;;) {
    int port = std::uniform_int_distribution<int>(20000, 32000)(random);
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    if (free) return port;
  }
}

int ConnectWithin(int port, int timeoutMs) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (long long until = lines::NowMs() + timeoutMs; lines::NowMs() < until;) {
    int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return caller;
    close(caller);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// PATH as DOS writes it: C:\SHARED;C:\MORE\DEEP.
std::string DosPath(const std::vector<std::string>& folders) {
  std::string path;
  for (std::string folder : folders) {
    for (char& c : folder) c = c == '/' ? '\\' : static_cast<char>(toupper(static_cast<unsigned char>(c)));
    path += (path.empty() ? "C:\\" : ";C:\\") + folder;
  }
  return path;
}

// RUNDOOR's report: "name=value" lines.
std::string ReportValue(const std::string& report, const std::string& name) {
  size_t at = report.find(name + "=");
  if (at == std::string::npos) return "";
  size_t from = at + name.size() + 1;
  return report.substr(from, report.find('\r', from) - from);
}

class DosboxLauncher : public Launcher {
 public:
  explicit DosboxLauncher(std::string dosbox)
      : dosbox_(std::move(dosbox)), top_(lines::TempDirectory("phonedoor-dos")) {}
  ~DosboxLauncher() override {
    if (pid_ > 0) Kill();
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }

  int Start(const std::string& node, const Options& options) override {
    fs::path programs = fs::path(top_) / "d";
    fs::create_directories(programs);
    fs::copy_file(PHONEDOOR_COM, programs / "PHONEDOR.COM");
    fs::copy_file(fs::path(PHONEDOOR_COM).parent_path() / "RUNDOOR.COM", programs / "RUNDOOR.COM");
    std::ofstream(programs / "KEYS", std::ios::binary) << options.keyboard;
    int port = FreePort();
    WriteConfig(node, programs.string(), port, options);
    irqUnmasked_ = options.irqUnmasked;
    fifosOn_ = options.fifosOn;
    pid_ = fork();
    if (pid_ == 0) RunDosbox();
    if (!options.callerOnSocket) return -1;
    if (!ReadyToDial(programs / "READY", 30000)) return -1;
    return ConnectWithin(port, 10000);
  }

  int Wait(int timeoutMs) override {
    int status = -1;
    for (long long until = lines::NowMs() + timeoutMs; pid_ > 0;) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        status = Report();
        break;
      }
      if (lines::NowMs() > until) {
        Kill();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
  }

  std::string Local() override { return lines::ReadWholeFile(top_ + "/d/ECHO"); }
  std::string Messages() override { return lines::ReadWholeFile(top_ + "/d/MESSAGE"); }

 private:
  // RUNDOOR has raised DTR: before that the modem hangs up on any call at once.
  bool ReadyToDial(const fs::path& signal, int timeoutMs) {
    for (long long until = lines::NowMs() + timeoutMs; lines::NowMs() < until;) {
      if (fs::exists(signal)) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "RUNDOOR never made the modem ready; DOSBox said:\n" << lines::ReadWholeFile(top_ + "/dosbox.log");
    return false;
  }

  void WriteConfig(const std::string& node, const std::string& programs, int port, const Options& options) {
    std::ofstream config(fs::path(top_) / "dosbox.conf");
    std::string cycles = options.fixedCycles ? "fixed " + std::to_string(options.fixedCycles) : "max";
    config << "[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[cpu]\ncycles=" << cycles << "\n[mixer]\nnosound=true\n"
           << "[speaker]\npcspeaker=false\n[serial]\nserial1=modem listenport:" << port << "\nserial2=disabled\n"
           << "[autoexec]\nmount c \"" << node << "\"\nmount d \"" << programs << "\"\nset PATH="
           << DosPath(options.pathFolders) << "\nc:\nd:\\RUNDOOR.COM " << RundoorTail(options) << "\nexit\n";
  }

  // RUNDOOR's command line: the kind of call and the board's machine, then the door's own arguments,
  // which it passes on.
  static std::string RundoorTail(const Options& options) {
    std::string tail = options.callerOnSocket ? "C" : "L";
    if (options.irqUnmasked) tail += "U";
    if (options.fifosOn) tail += "F";
    if (options.littleMemory) tail += "M";
    for (const std::string& argument : options.arguments) tail += " " + argument;
    // DOS keeps 126 bytes of a command line; RUNDOOR's own word and blank count.
    EXPECT_LE(tail.size(), 126u) << "the door's arguments do not fit a DOS command line";
    return tail;
  }

  [[noreturn]] void RunDosbox() {
    int log = open((top_ + "/dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    for (int fd = 3; fd < 256; fd++) close(fd);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string config = top_ + "/dosbox.conf";
    execl(dosbox_.c_str(), dosbox_.c_str(), "-noconsole", "-conf", config.c_str(), nullptr);
    _exit(122);
  }

  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The door's status, once RUNDOOR has checked that it left the machine as the board had it.
  int Report() {
    std::string report = lines::ReadWholeFile(top_ + "/d/STATUS");
    if (report.empty()) {
      ADD_FAILURE() << "RUNDOOR wrote no STATUS; DOSBox said:\n" << lines::ReadWholeFile(top_ + "/dosbox.log");
      return -1;
    }
    EXPECT_EQ(ReportValue(report, "vector"), "same") << "IRQ 4's vector after the door";
    EXPECT_EQ(ReportValue(report, "mask"), "same") << "the 8259 mask after the door";
    EXPECT_EQ(ReportValue(report, "irq4"), irqUnmasked_ ? "unmasked" : "masked");
    EXPECT_EQ(ReportValue(report, "fifos"), fifosOn_ ? "on" : "off");
    EXPECT_EQ(ReportValue(report, "port_after"), ReportValue(report, "port_before"))
        << "COM1's divisor, line control, interrupt enable and modem control registers after the door";
    return std::stoi(ReportValue(report, "status"));
  }

  std::string dosbox_;
  std::string top_;
  bool irqUnmasked_ = false, fifosOn_ = false;  // as the board left them, and must find them again
  pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<Launcher> StartDos() {
  std::string dosbox = FindDosbox();
  if (dosbox.empty() || !fs::exists(PHONEDOOR_COM)) return nullptr;
  return std::make_unique<DosboxLauncher>(dosbox);
}

}  // namespace e2e
