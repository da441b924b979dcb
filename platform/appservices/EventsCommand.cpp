/*
 * Prints a data folder's stored analytics events as text lines and turns the outcome into an exit
 * code. PrintRecentEvents checks that the file exists, opens it, queries it and formats each row
 * with LocalTime. Failures go to err with code 1, and the listing and the empty notice both return
 * through Written.
 */
#include "platform/appservices/EventsCommand.h"

#include <ctime>
#include <ostream>
#include <string>

#include "platform/appservices/AnalyticsStore.h"

namespace platform {

namespace {

std::string LocalTime(double seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The listing went out whole: a closed reader of the output is a failure, not a listing.
int Written(std::ostream& out, std::ostream& err) {
    // Flushing first matters: a buffered write may fail only here, so testing the stream earlier
    // could report 0 for lost output.
    out.flush();
    if (out) return 0;
    err << "arrow: the events could not be written to the standard output\n";
    return 1;
}

}  // namespace

int PrintRecentEvents(const std::filesystem::path& dataDir, int count, std::ostream& out,
                      std::ostream& err) {
    std::filesystem::path file = dataDir / AnalyticsStore::kFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        out << "No analytics events stored yet (" << file.string() << ")\n";
        return Written(out, err);
    }
    std::string error;
    auto store = AnalyticsStore::Open(file, error, true);
    if (!store) {
        err << "arrow: " << error << "\n";
        return 1;
    }
    // A negative count is clamped before the cast, since -1 as a size_t would become the largest
    // value.
    auto events = store->Recent(static_cast<size_t>(count > 0 ? count : 0));
    if (!store->lastError().empty()) {
        err << "arrow: can't read " << file.string() << ": " << store->lastError() << "\n";
        return 1;
    }
    out << "Last " << events.size() << " of " << store->Count() << " analytics events in "
        << file.string() << ":\n";
    for (const StoredEvent& e : events) {
        out << LocalTime(e.time) << "  session " << e.sessionId << "  " << e.name;
        if (e.parameters != "{}") out << "  " << e.parameters;
        out << (e.sent ? "  (uploaded)" : "") << "\n";
    }
    return Written(out, err);
}

}  // namespace platform
