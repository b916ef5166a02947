/*
 * Runs a copy of the program under test in a fresh temporary folder, feeding it standard input
 * through a pipe and collecting standard output and standard error until both close or a deadline
 * passes. Scratch creates the folder and copies the program into it. Run forks, connects the
 * pipes, sets the working directory and file size limit, and starts the program, through a
 * launcher when one is set. The parent then runs one poll loop that writes queued input, reads
 * output, and appends each Later's input once its trigger text appears. Free helpers build the
 * expected console texts and encoded files.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

std::string Report(std::string_view message) {
  std::string r = "~>Unhandled Exception:";
  r.append(message);
  r.append("\r\n~>\r\n");
  return r;
}

std::string Dialogue(std::size_t parts) {
  const std::string_view all[] = {kBanner, kMenu, kFilein, kFileout, kEnd};
  std::string r;
  // Asking for more than the five texts gives all five, and asking for 0 gives an empty string.
  for (std::size_t i = 0; i < parts && i < std::size(all); ++i) r.append(all[i]);
  return r;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::string Encode(std::string_view bytes) {
  std::string out;
  // Each input bit becomes at most four characters, so each byte needs at most 32.
  out.reserve(bytes.size() * 32);
  for (unsigned char b : bytes) {
    for (int bit = 0; bit < 8; ++bit) out += ((b >> bit) & 1) ? "00\r\n" : "0\r\n";
  }
  return out;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  // Only the low byte of each draw is kept, and the fixed seed makes the same n and seed give the
  // same bytes on every run.
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

namespace {

fs::path ProgramPath() {
  // An empty variable counts as unset and falls back to the built program's path.
  if (const char* env = std::getenv("VARNEL_E2E_EXE"); env && *env) return env;
  return VARNEL_EXE;
}

}  // namespace

bool UnderWindowsBuild() {
  std::string ext = ProgramPath().extension().string();
  // The extension is lowered first, so ".EXE" also counts.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".exe";
}

Scratch::Scratch() {
  std::string templ = (fs::temp_directory_path() / "varnel-e2e-XXXXXX").string();
  // mkdtemp rewrites the trailing X characters in place, so dir_ is taken from the edited
  // template.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
  const fs::path program = ProgramPath();
  exe_ = dir_ / program.filename();
  fs::copy_file(program, exe_);
}

Scratch::~Scratch() {
  std::error_code ec;
  // Owner permissions are restored first so remove_all can enter and delete folders a test made
  // unreadable or unwritable. Errors are dropped so the destructor cannot throw.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

void Scratch::Write(std::string_view name, std::string_view bytes) const {
  WriteFile(Path(name), bytes);
}

std::string Scratch::Read(std::string_view name) const { return ReadFile(Path(name)); }

bool Scratch::Exists(std::string_view name) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling symbolic link still counts as existing.
  return fs::exists(fs::symlink_status(Path(name), ec));
}

namespace {

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text ? text : "");
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int ScaledTimeout(int seconds) {
  const char* scale = std::getenv("VARNEL_E2E_TIMEOUT_SCALE");
  // A missing, unparsable, zero or negative scale leaves the time unchanged. For example, a scale
  // of 3 turns 120 seconds into 360.
  const long factor = scale && *scale ? std::strtol(scale, nullptr, 10) : 1;
  return factor > 1 ? static_cast<int>(seconds * factor) : seconds;
}

}  // namespace

Result Scratch::Run(std::string_view input, const RunOptions& options) const {
  int in[2], out[2], err[2];
  if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe failed");
  std::vector<std::string> args;
  if (const char* launcher = std::getenv("VARNEL_E2E_LAUNCHER"); launcher && *launcher) {
    args.emplace_back(launcher);
    for (auto& w : Words(std::getenv("VARNEL_E2E_LAUNCHER_ARGS"))) args.push_back(std::move(w));
  }
  args.push_back(options.program.empty() ? exe_.string() : options.program.string());
  const fs::path cwd = options.cwd.empty() ? dir_ : options.cwd;
  // Everything the child needs is made before the fork: a test may have a
  // thread running, so the child must not allocate.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string cwd_text = cwd.string();
  const rlim_t fsize = static_cast<rlim_t>(options.file_size_limit);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], 0);
    if (!options.stdout_to.empty()) {
      // The file is opened without O_CREAT, so it must already exist. A failed open shows up as
      // exit status 127.
      const int fd = ::open(options.stdout_to.c_str(), O_WRONLY);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, 1);
    } else {
      ::dup2(out[1], 1);
    }
    ::dup2(err[1], 2);
    // All six pipe ends are closed after duplication. The parent then sees end of file once the
    // child exits, and the child sees end of input once the parent closes its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(cwd_text.c_str()) != 0) ::_exit(127);
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of killing the
    // program.
    if (fsize > 0) {
      const rlimit limit{fsize, fsize};
      ::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  Result r;
  std::string pending(input);
  std::size_t sent = 0;
  std::size_t next_later = 0;
  std::size_t search_from = 0;
  int to_child = in[1];
  // Closing standard input gives the program end of input. It happens only when every pending byte
  // is written and no Later is left to add more.
  const auto close_input_when_done = [&] {
    if (to_child >= 0 && sent == pending.size() && next_later == options.later.size()) {
      ::close(to_child);
      to_child = -1;
    }
  };
  // With empty input and no Later, the program sees end of input at once.
  close_input_when_done();
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(ScaledTimeout(options.timeout_seconds));
  int from_out = out[0], from_err = err[0];
  char buf[65536];
  // The loop lasts until both output pipes reach end of file.
  while (from_out >= 0 || from_err >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // On timeout the child is killed and the loop left; waitpid below still reaps it.
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    // Standard input is polled only while bytes wait to be written, so an idle open pipe does not
    // keep waking poll.
    if (to_child >= 0 && sent < pending.size()) fds[n++] = {to_child, POLLOUT, 0};
    if (from_out >= 0) fds[n++] = {from_out, POLLIN, 0};
    if (from_err >= 0) fds[n++] = {from_err, POLLIN, 0};
    // Each wait is capped at one second, so the deadline is checked again at least once a second.
    if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      if (fd == to_child) {
        // SIGPIPE is ignored above, so writing after the program stopped reading returns an error
        // instead of ending the harness. The non-blocking pipe gives EAGAIN when full, and the
        // loop simply retries.
        const ssize_t w = ::write(fd, pending.data() + sent, pending.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN) {
          // The program stopped reading: nothing more can reach it.
          sent = pending.size();
          next_later = options.later.size();
        }
        close_input_when_done();
      } else {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) {
          (fd == from_out ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          ::close(fd);
          (fd == from_out ? from_out : from_err) = -1;
        }
        if (fd == from_out && got > 0) {
          while (next_later < options.later.size()) {
            const Later& l = options.later[next_later];
            // Searching from just past the previous match keeps one prompt from triggering two
            // Laters. Two Laters that both wait for "Filein:>" need that prompt printed twice.
            const std::size_t at = r.out.find(l.after, search_from);
            if (at == std::string::npos) break;
            search_from = at + l.after.size();
            // The action runs before its input is queued, while the program is still waiting at
            // the prompt.
            if (l.action) l.action();
            pending += l.input;
            ++next_later;
          }
          close_input_when_done();
        }
      }
    }
  }
  if (to_child >= 0) ::close(to_child);
  if (from_out >= 0) ::close(from_out);
  if (from_err >= 0) ::close(from_err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal, including the timeout kill, reports -1. Exit 127 also covers setup
  // that failed in the child.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace e2e
