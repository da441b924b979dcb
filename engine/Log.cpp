#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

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
};

LogState& State() {
    static LogState* state = [] {
        auto* s = new LogState();  // NOLINT: lives for the whole process, also past static dtors
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        s->logger = std::make_shared<spdlog::logger>("engine", sink);
        s->logger->set_pattern("%H:%M:%S.%e %L %v");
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
    return spdlog::level::info;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (!s.enabled.load(std::memory_order_relaxed)) return;
    if (!s.hasOutput.load(std::memory_order_relaxed)) return;
    // Every message is one line whatever it quotes: text from files and servers reaches the log
    // through many callers, and none of it may forge lines or drive the terminal.
    std::string line = EscapeControl(message);
    std::lock_guard lock(s.mutex);
    if (s.logger) s.logger->log(ToSpd(level), std::string_view(line));
    for (LogCapture* c : s.captures)
        c->Add(level, line);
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
    LogState& s = State();
    return s.enabled.load(std::memory_order_relaxed) && s.hasOutput.load(std::memory_order_relaxed);
}

void Configure(bool toStderr, const std::filesystem::path& file) {
    std::vector<spdlog::sink_ptr> sinks;
    if (toStderr) {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        sink->set_pattern("%H:%M:%S.%e %L %v");
        sinks.push_back(sink);
    }
    std::string fileError;
    std::error_code ec;
    // Opening a FIFO (or a device) for writing would wait for a reader for ever.
    if (!file.empty() && std::filesystem::exists(file, ec) &&
        !std::filesystem::is_regular_file(file, ec)) {
        fileError = "not a regular file";
    } else if (!file.empty()) {
        try {
            // Three files of 1 MiB: enough for a session, bounded on disk.
            auto sink =
                std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), 1 << 20, 3);
            sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %L %v");
            sinks.push_back(sink);
        } catch (const std::exception& e) {
            fileError = e.what();
        }
    }
    auto logger = std::make_shared<spdlog::logger>("engine", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.logger) s.logger->flush();
        s.logger = logger;
        s.hasOutput.store(!sinks.empty() || !s.captures.empty());
    }
    if (!fileError.empty())
        std::fprintf(stderr, "log: can't write %s: %s\n", file.c_str(), fileError.c_str());
}

}  // namespace Log

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
    s.hasOutput.store(true);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
    s.hasOutput.store(!s.captures.empty() || (s.logger && !s.logger->sinks().empty()));
}

void LogCapture::Add(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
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
