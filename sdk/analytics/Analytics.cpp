/*
 * Turns lists of words into event names and decides whether each name waits, is dropped or goes on
 * to FireBaseAnalytics. Both word-list overloads of Event go through Build, which joins the words
 * and passes each finished name to the single-name Event. That one cuts the name, then either
 * queues it in EventList or sends the queue followed by the name. Nothing here watches for the end
 * of the start-up check: waiting names leave only when a later event arrives.
 */
#include "sdk/analytics/Analytics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sdk/analytics/FireBaseAnalytics.h"

namespace VelSDK::Analytics {

namespace {

constexpr size_t kCutAt = 40;  // names this long or longer are cut
constexpr size_t kKeptChars = 39;

std::function<bool()>& InitializedSource() {
    // A function-local static is built on first use, so a source can be installed even during
    // static initialisation.
    static std::function<bool()> source;
    return source;
}

bool Contains(const int* list, size_t count, size_t value) {
    return std::find(list, list + count, static_cast<int>(value)) != list + count;
}

// Byte offset after the first `chars` characters of UTF-8 text (a continuation byte never
// starts a character), or npos when the text has fewer.
size_t OffsetAfterChars(const std::string& text, size_t chars) {
    // Counts character starts only. Text with exactly `chars` characters also gives npos, since no
    // further character starts: 39 characters stay whole, while 40 ASCII characters give offset
    // 39.
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == chars) return i;
        ++seen;
    }
    return std::string::npos;
}

}  // namespace

void Analytics::SetFirebaseInitializedSource(std::function<bool()> source) {
    InitializedSource() = std::move(source);
}

bool Analytics::FirebaseInitialized() {
    auto& source = InitializedSource();
    // Calling an empty std::function would throw, so a missing source is tested first.
    return source && source();
}

namespace {

// CheckEventNameLength in place.
void CutEventName(std::optional<std::string>& name) {
    if (!name || name->size() < kCutAt) return;  // fewer bytes: fewer characters
    // Where the 40th character starts; none means the name is shorter.
    size_t cut = OffsetAfterChars(*name, kKeptChars);
    if (cut != std::string::npos) name->resize(cut);
}

}  // namespace

std::optional<std::string> Analytics::CheckEventNameLength(std::optional<std::string> name) {
    CutEventName(name);
    return name;
}

void Analytics::Event(std::optional<std::string> name) {
    CutEventName(name);
    if (!FirebaseInitialized()) {
        // Queued before the switch is looked at: an event raised while analytics is off is still
        // sent later if the switch is on by then.
        EventList.push_back(std::move(name));
        return;
    }
    if (!IsEnableAnalytics) return;
    for (auto& waiting : EventList)
        FireBaseAnalytics::Event(std::move(waiting));
    EventList.clear();
    FireBaseAnalytics::Event(std::move(name));
}

void Analytics::Build(const Word* words, size_t count, const int* startIn, size_t startCount) {
    // One "_" between neighbours plus all the text: "AD" and "Show" need 1 + 2 + 4 = 7 characters.
    size_t total = count > 0 ? count - 1 : 0;
    for (size_t i = 0; i < count; ++i)
        total += words[i].text().size();
    if (startCount == 0) {  // the usual case: one name, the words written straight into it
        if (count == 0) return Event(std::nullopt);
        // The string starts out as all "_", so skipping one character after each word leaves the
        // separator in place: "AD" goes to offset 0, "Show" to offset 3, giving "AD_Show".
        std::optional<std::string> name(std::in_place, total, '_');
        char* out = name->data();
        for (size_t i = 0; i < count; ++i) {
            std::string_view text = words[i].text();
            // An empty view may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!text.empty()) std::memcpy(out, text.data(), text.size());
            out += text.size() + 1;
        }
        return Event(std::move(name));
    }
    std::optional<std::string> name;
    for (size_t i = 0; i < count; ++i) {
        if (!name) {
            name.emplace();
            name->reserve(total);
        }
        if (i > 0) *name += '_';
        name->append(words[i].text());
        // Event receives a copy, so the cut never touches the name still growing here. Words a, b,
        // c with position 1 listed send "a_b", then "a_b_c".
        if (startIn && Contains(startIn, startCount, i)) Event(name);
    }
    // The loop has already sent the full name when the last position is listed. Testing count
    // first keeps count - 1 from wrapping.
    if (startIn && count > 0 && Contains(startIn, startCount, count - 1)) return;
    Event(std::move(name));
}

void Analytics::Event(const std::vector<Word>* strs, const std::vector<int>* startIn) {
    if (!strs) return;
    Build(strs->data(), strs->size(), startIn ? startIn->data() : nullptr,
          startIn ? startIn->size() : 0);
}

void Analytics::Event(std::initializer_list<Word> strs, std::initializer_list<int> startIn) {
    Build(strs.begin(), strs.size(), startIn.size() ? startIn.begin() : nullptr, startIn.size());
}

}  // namespace VelSDK::Analytics
