#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <shared_mutex>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Strings.h"

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::atomic<bool> enabled{true};
    // Any sink or capture to write to; with none, a line costs neither the lock nor the clock.
    std::atomic<bool> hasOutput{true};
    std::shared_ptr<spdlog::logger> logger;
    std::vector<LogCapture*> captures;
    // The terminal's lowest level; the file and the captures take every level.
    LogLevel terminalLevel = LogLevel::Info;
    spdlog::sink_ptr terminal;
    // Info lines written since the last flush, and when that was (steady clock, ns).
    std::atomic<bool> unflushed{false};
    std::atomic<int64_t> lastFlushNs{0};
};

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Values no line may show, and their escaped forms; read by every line, so a lock of its own.
struct Secrets {
    std::shared_mutex mutex;
    std::vector<std::string> values;
    std::atomic<bool> any{false};
};

Secrets& SecretList() {
    static auto* secrets = new Secrets();  // NOLINT: lives for the whole process
    return *secrets;
}

constexpr size_t kMinSecretChars = 4;
constexpr size_t kMaxSecrets = 64;

thread_local LogBudget* t_budget = nullptr;

LogState& State() {
    static LogState* state = [] {
        auto* s = new LogState();  // NOLINT: lives for the whole process, also past static dtors
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        s->logger = std::make_shared<spdlog::logger>("engine", sink);
        s->logger->set_pattern("%H:%M:%S.%e %L %v");
        s->terminal = sink;
        return s;
    }();
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    // Reached only by a value outside the enumerators, which is then logged as info.
    return spdlog::level::info;
}

// The log file and its older generations ("<file>.1" ... "<file>.<keep>"), each at most
// `maxBytes`. Unlike spdlog's own file sinks it never opens the file through a symlink: a link
// planted in its place is removed (and said so) and a file of its own written instead.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    LogFileSink(std::filesystem::path file, size_t maxBytes, int keep)
        : file_(std::move(file)), maxBytes_(maxBytes), keep_(keep) {}
    ~LogFileSink() override {
        if (fd_ >= 0) ::close(fd_);
    }
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;

    // False with the reason in `error`; `warning` gets the text about a removed link.
    bool Open(std::string& error, std::string& warning) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        for (int attempt = 0; attempt < 2; ++attempt) {
            struct stat st {};
            if (::lstat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
                // Opening a FIFO (or a device) for writing would wait for a reader for ever.
                error = "not a regular file";
                return false;
            }
            fd_ = ::open(
                file_.c_str(),
                O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                0644);
            if (fd_ >= 0) break;
            const int err = errno;
            if (err != ELOOP) {
                error = std::strerror(err);
                return false;
            }
            if (!RemoveSymlinkInPlaceOf(file_, "Log", &warning)) {
                error = warning.empty() ? std::strerror(err) : warning;
                return false;
            }
        }
        if (fd_ < 0) {
            error = "it keeps being replaced by a symbolic link";
            return false;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            error = "not a regular file";
            return false;
        }
        size_ = static_cast<size_t>(st.st_size);
        return true;
    }

  protected:
    // Lines wait in memory until a flush (every warning and error, a timer, the end) or until
    // the buffer fills: a write per line costs more than the line.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        if (size_ > 0 && size_ + pending_.size() + line.size() > maxBytes_) {
            WriteOut();
            Rotate();
        }
        if (fd_ < 0) return;
        pending_.append(line.data(), line.size());
        if (pending_.size() >= kBufferBytes) WriteOut();
    }
    void flush_() override { WriteOut(); }

  private:
    static constexpr size_t kBufferBytes = 16 * 1024;

    void WriteOut() {
        const char* p = pending_.data();
        size_t left = fd_ >= 0 ? pending_.size() : 0;
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // a full disk: the lines are lost, the game goes on
            p += n;
            left -= static_cast<size_t>(n);
            size_ += static_cast<size_t>(n);
        }
        pending_.clear();
    }

    std::filesystem::path Generation(int n) const {
        std::filesystem::path p = file_;
        if (n > 0) p += "." + std::to_string(n);
        return p;
    }

    // Renames move the names themselves: a link among them is moved, never written through.
    void Rotate() {
        for (int n = keep_; n > 0; --n)
            ::rename(Generation(n - 1).c_str(), Generation(n).c_str());
        std::string error, warning;
        Open(error, warning);
        size_ = 0;
        if (fd_ >= 0 && !warning.empty()) {
            std::string text = warning + "\n";
            if (::write(fd_, text.data(), text.size()) > 0) size_ += text.size();
        }
    }

    std::filesystem::path file_;
    size_t maxBytes_;
    int keep_;
    int fd_ = -1;
    size_t size_ = 0;  // bytes in the file
    std::string pending_;
};

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (!s.enabled.load(std::memory_order_relaxed)) return;
    if (!s.hasOutput.load(std::memory_order_relaxed)) return;
    if (LogBudget::Skip()) return;
    LogBudget* budget = LogBudget::current();
    // Every message is one line whatever it quotes: text from files and servers reaches the log
    // through many callers, and none of it may show a secret, forge lines, drive the terminal or
    // fill the disk. Secrets go before the cut, which could leave a part of one.
    std::string_view text = message;
    std::string masked;
    if (SecretList().any.load(std::memory_order_relaxed)) text = masked = WithoutSecrets(message);
    const size_t maxBytes =
        budget ? std::min(budget->maxLineBytes(), kMaxLineBytes) : kMaxLineBytes;
    std::string cut;
    if (text.size() > maxBytes) text = cut = Abridge(text, maxBytes);
    std::string line = EscapeControl(text);
    if (budget && !budget->Take(line.size())) return;
    std::lock_guard lock(s.mutex);
    if (s.logger) s.logger->log(ToSpd(level), std::string_view(line));
    if (level == LogLevel::Info)
        s.unflushed.store(true, std::memory_order_relaxed);
    else
        s.unflushed.store(false, std::memory_order_relaxed);  // flushed with the line
    for (LogCapture* c : s.captures)
        c->Add(level, line);
}

void Flush() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.logger) s.logger->flush();
    s.unflushed.store(false, std::memory_order_relaxed);
    s.lastFlushNs.store(SteadyNs(), std::memory_order_relaxed);
}

void FlushIfDue(double seconds) {
    LogState& s = State();
    if (!s.unflushed.load(std::memory_order_relaxed)) return;
    const int64_t now = SteadyNs();
    if (now - s.lastFlushNs.load(std::memory_order_relaxed) < static_cast<int64_t>(seconds * 1e9))
        return;
    Flush();
}

void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void SetEnabled(bool enabled) {
    State().enabled.store(enabled);
}
bool enabled() {
    return State().enabled.load();
}
bool wanted() {
    // Only a hint, as the answer can change before the caller logs; Write tests both flags again.
    LogState& s = State();
    return s.enabled.load(std::memory_order_relaxed) && s.hasOutput.load(std::memory_order_relaxed);
}

void SetTerminalLevel(LogLevel lowest) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.terminalLevel = lowest;
    if (s.terminal) s.terminal->set_level(ToSpd(lowest));
}

LogLevel terminalLevel() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.terminalLevel;
}

void Configure(bool toStderr, const std::filesystem::path& file) {
    std::vector<spdlog::sink_ptr> sinks;
    spdlog::sink_ptr terminal;
    if (toStderr) {
        terminal = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        terminal->set_pattern("%H:%M:%S.%e %L %v");
        terminal->set_level(ToSpd(terminalLevel()));
        sinks.push_back(terminal);
    }
    std::string fileError, linkWarning;
    if (!file.empty()) {
        // Three older files of 1 MiB: enough for a session, bounded on disk.
        auto sink = std::make_shared<LogFileSink>(file, 1 << 20, 3);
        if (sink->Open(fileError, linkWarning)) {
            sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %L %v");
            sinks.push_back(sink);
        }
    }
    // Lines still waiting in memory are written when the process ends normally.
    static const bool flushAtExit = [] { return std::atexit([] { Flush(); }) == 0; }();
    (void)flushAtExit;
    auto logger = std::make_shared<spdlog::logger>("engine", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::warn);
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.logger) s.logger->flush();
        s.logger = logger;
        s.terminal = terminal;
        s.hasOutput.store(!sinks.empty() || !s.captures.empty());
    }
    if (!fileError.empty())
        std::fprintf(stderr, "log: can't write %s: %s\n", file.c_str(), fileError.c_str());
    else if (!linkWarning.empty())
        Warning(linkWarning);
}

void HideSecret(std::string_view secret) {
    if (secret.size() < kMinSecretChars) return;
    std::string escaped = nlohmann::json(std::string(secret))
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    escaped = escaped.substr(1, escaped.size() - 2);
    Secrets& s = SecretList();
    std::unique_lock lock(s.mutex);
    for (std::string form : {std::string(secret), escaped}) {
        if (s.values.size() >= kMaxSecrets) break;
        if (std::find(s.values.begin(), s.values.end(), form) == s.values.end())
            s.values.push_back(std::move(form));
    }
    // Longest first: a secret that holds another is masked whole.
    std::sort(s.values.begin(), s.values.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    s.any.store(true);
}

std::string WithoutSecrets(std::string_view text) {
    Secrets& s = SecretList();
    if (!s.any.load(std::memory_order_relaxed)) return std::string(text);
    std::string out(text);
    std::shared_lock lock(s.mutex);
    for (const std::string& secret : s.values) {
        for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 4))
            out.replace(at, secret.size(), "****");
    }
    return out;
}

void ForgetSecretsForTests() {
    Secrets& s = SecretList();
    std::unique_lock lock(s.mutex);
    s.values.clear();
    s.any.store(false);
}

}  // namespace Log

LogBudget::LogBudget(std::string what, size_t maxBytes, size_t maxLineBytes)
    : what_(std::move(what)), left_(maxBytes), maxLineBytes_(maxLineBytes), outer_(t_budget) {
    if (outer_) {
        left_ = std::min(left_, outer_->left_);
        maxLineBytes_ = std::min(maxLineBytes_, outer_->maxLineBytes_);
    }
    t_budget = this;
}

LogBudget::~LogBudget() {
    t_budget = outer_;
    if (outer_) {
        // What this scope wrote came out of the outer one's budget too.
        outer_->leftOut_ += leftOut_;
        return;
    }
    if (leftOut_ > 0)
        Log::Info(what_ + ": " + std::to_string(leftOut_) +
                  (leftOut_ == 1 ? " more line was" : " more lines were") +
                  " not logged (too much text)");
}

LogBudget* LogBudget::current() {
    return t_budget;
}

bool LogBudget::Skip() {
    LogBudget* b = t_budget;
    if (!b || b->left_ > 0) return false;
    ++b->leftOut_;
    return true;
}

bool LogBudget::Take(size_t bytes) {
    if (bytes > left_) {
        left_ = 0;
        ++leftOut_;
        return false;
    }
    left_ -= bytes;
    for (LogBudget* o = outer_; o; o = o->outer_)
        o->left_ -= std::min(o->left_, bytes);
    return true;
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
    s.hasOutput.store(true);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    // Waiting for the lock ensures that no Write is still inside Add on this object when its
    // members are destroyed.
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
    // After Configure(false, "") the last capture to go turns hasOutput off; with a stderr or file
    // sink it stays on.
    s.hasOutput.store(!s.captures.empty() || (s.logger && !s.logger->sinks().empty()));
}

void LogCapture::Add(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
    // Returns a copy, so the caller can walk it while other threads keep logging.
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.message);
    return out;
}

// Counts lines, not occurrences, and an empty text matches every line. Messages are stored after
// EscapeControl, so a control character has to be searched for in its escaped form.
size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

size_t LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
