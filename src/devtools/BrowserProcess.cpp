#include "devtools/BrowserProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "devtools/DevToolsError.h"
#include "files/PathForMessage.h"

extern char** environ;

namespace orbisk::devtools {

namespace {

// The descriptors the browser takes the protocol on.
constexpr int kBrowserReadsFd = 3;
constexpr int kBrowserWritesFd = 4;
// Large screenshots cross the pipe in fewer, larger reads; the size an unprivileged process may
// ask for.
constexpr int kPipeBytes = 1 << 20;

bool IsExecutableFile(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// As execvp finds a program, except that an empty or relative entry of PATH is skipped: where
// the program is run from must not choose the browser.
std::string FindProgram(const std::string& program) {
    if (program.empty())
        throw DevToolsError::NotStarted("\"\"", ENOENT);
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string_view entries = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!entries.empty()) {
        const size_t colon = entries.find(':');
        const std::string_view folder = entries.substr(0, colon);
        entries = colon == std::string_view::npos ? std::string_view{} : entries.substr(colon + 1);
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = std::string(folder) + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    throw DevToolsError::NotStarted(program, ENOENT);
}

std::string MakeProfileFolder(const std::string& program) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "orbisk-browser-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw DevToolsError::NotStarted(files::PathForMessage(program), errno);
    return pattern;
}

// A pipe whose ends sit above the descriptors the browser takes, so that putting them in place
// in the child never overwrites one with the other, and both close on exec in this process.
void MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd, const std::string& program) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw DevToolsError::NotStarted(files::PathForMessage(program), errno);
    UniqueFd low[2] = {UniqueFd(ends[0]), UniqueFd(ends[1])};
    UniqueFd* targets[2] = {&readEnd, &writeEnd};
    for (int i = 0; i < 2; ++i) {
        const int moved = ::fcntl(low[i].Get(), F_DUPFD_CLOEXEC, kBrowserWritesFd + 1);
        if (moved < 0)
            throw DevToolsError::NotStarted(files::PathForMessage(program), errno);
        *targets[i] = UniqueFd(moved);
    }
    ::fcntl(writeEnd.Get(), F_SETPIPE_SZ, kPipeBytes);
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

std::vector<std::string> BrowserProcess::Switches(const std::string& profileFolder) {
    std::vector<std::string> switches = {
        "--remote-debugging-pipe",
        "--headless",
        "--disable-gpu",
        "--hide-scrollbars",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--mute-audio",
        "--user-data-dir=" + profileFolder,
    };
    if (::geteuid() == 0)
        switches.push_back("--no-sandbox");
    return switches;
}

BrowserProcess::BrowserProcess(const BrowserOptions& options) : endGrace_(options.endGrace) {
    const std::string program = FindProgram(options.program);
    UniqueFd browserReads, toBrowser, fromBrowser, browserWrites;
    MakePipe(browserReads, toBrowser, program);
    MakePipe(fromBrowser, browserWrites, program);
    profileFolder_ = MakeProfileFolder(program);

    std::vector<std::string> arguments = Switches(profileFolder_);
    arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
    arguments.push_back("about:blank");
    try {
        Spawn(program, arguments, options.errorLog, std::move(browserReads),
              std::move(browserWrites));
        transport_ = std::make_unique<PipeTransport>(std::move(fromBrowser), std::move(toBrowser),
                                                     options.maxMessageBytes, pidfd_.Get());
    } catch (...) {
        End();
        throw;
    }
}

void BrowserProcess::Spawn(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorLog, UniqueFd browserReads,
                           UniqueFd browserWrites) {
    SpawnSetup setup;
    const std::string log = errorLog.empty() ? "/dev/null" : errorLog;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0666);
    posix_spawn_file_actions_adddup2(&setup.actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, browserReads.Get(), kBrowserReadsFd);
    posix_spawn_file_actions_adddup2(&setup.actions, browserWrites.Get(), kBrowserWritesFd);
    // Descriptors the program opened without close-on-exec (a library's) stay with it.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, kBrowserWritesFd + 1);

    // The browser starts with the default signal handling and nothing blocked, whatever this
    // process set up (an ignored SIGPIPE would be inherited).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const int failed = ::posix_spawn(&pid_, program.c_str(), &setup.actions, &setup.attributes,
                                     argv.data(), environ);
    if (failed != 0) {
        pid_ = -1;
        throw DevToolsError::NotStarted(files::PathForMessage(program), failed);
    }
    // glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage, so C++ cannot link it.
    pidfd_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    if (!pidfd_.Valid())
        throw DevToolsError::NotStarted(files::PathForMessage(program), errno);
}

bool BrowserProcess::Ended() const {
    return WaitForEnd(std::chrono::milliseconds(0));
}

bool BrowserProcess::WaitForEnd(std::chrono::milliseconds limit) const {
    const Deadline deadline = Deadline::In(limit);
    for (;;) {
        pollfd ended{pidfd_.Get(), POLLIN, 0};
        const int polled = ::poll(&ended, 1, deadline.PollMilliseconds());
        if (polled > 0)
            return true;
        if (polled == 0 || errno != EINTR)
            return false;
    }
}

BrowserProcess::~BrowserProcess() {
    End();
}

void BrowserProcess::End() noexcept {
    if (pid_ > 0) {
        // Without its pipe the browser shuts down by itself; SIGTERM in case it does not.
        if (transport_)
            transport_->CloseWriteEnd();
        if (!pidfd_.Valid()) {
            ::kill(pid_, SIGKILL);
        } else if (!WaitForEnd(std::chrono::milliseconds(0))) {
            ::kill(pid_, SIGTERM);
            if (!WaitForEnd(endGrace_))
                ::kill(pid_, SIGKILL);
        }
        // Left a zombie, the browser's pid cannot name another group meanwhile, so the processes
        // it left behind are swept without hitting a stranger.
        siginfo_t info;
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        ::killpg(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    transport_.reset();
    if (!profileFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profileFolder_, ignored);
    }
}

}  // namespace orbisk::devtools
