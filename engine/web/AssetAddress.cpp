#include "engine/web/AssetAddress.h"

#include <algorithm>
#include <cctype>

#include "engine/Strings.h"
#include "engine/Url.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// "jar:file:...", the packaged form.
bool IsJar(const Url& address) {
    return address.HasScheme("jar") && StartsWithIgnoreCase(address.path(), "file:");
}

// The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative and
// count as control characters.
bool HasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A decoded path may name any file a folder can hold (a newline or a tab is a valid character of
// a name), but never a NUL, which would cut the path short when it is opened.
bool HasNul(std::string_view s) {
    return s.find('\0') != std::string_view::npos;
}

// `candidate` with ".." taken lexically (as in a URL) and links resolved, when it stays inside
// `root`.
std::optional<fs::path> Confine(const fs::path& candidate, const fs::path& root,
                                std::string_view url, std::string& error) {
    std::error_code ec;
    // canonical fails on a missing path, which is how a missing assets folder is noticed.
    fs::path realRoot = fs::canonical(root, ec);
    if (ec) {
        error = "Cannot read " + std::string(url) + ": the assets folder " + root.string() +
                " does not exist";
        return std::nullopt;
    }
    // Lexical first, so that no ".." follows a missing part, which weakly_canonical would take
    // lexically without looking at the links before it.
    fs::path full = fs::weakly_canonical(candidate.lexically_normal(), ec);
    if (ec) {
        error = "Cannot read " + std::string(url) + ": " + ec.message();
        return std::nullopt;
    }
    // Compares whole path components, not characters: with the root /data/assets, the path
    // /data/assets2/a.json differs at "assets2" and is refused. A path equal to the root is
    // refused too, as it names the folder and no file in it.
    auto [r, f] = std::mismatch(realRoot.begin(), realRoot.end(), full.begin(), full.end());
    if (r != realRoot.end() || f == full.end()) {
        error = "Refused to read " + std::string(url) + ": the address leaves the assets folder";
        return std::nullopt;
    }
    return full;
}

}  // namespace

AddressKind AssetAddress::Classify(std::string_view url) {
    const Url address = Url::Parse(url);
    if (address.HasScheme("http") || address.HasScheme("https")) return AddressKind::Http;
    if (address.HasScheme("file") || IsJar(address) || url.starts_with('/'))
        return AddressKind::PackedAsset;
    return AddressKind::Unsupported;
}

std::optional<fs::path> AssetAddress::Resolve(std::string_view url, const fs::path& assetsDir,
                                              const fs::path& streamingDir, std::string& error) {
    auto malformed = [&] {
        error = "Malformed asset address: " + std::string(url);
        return std::nullopt;
    };
    if (HasControlCharacter(url)) return malformed();

    if (url.starts_with('/')) return Confine(fs::path(url), assetsDir, url, error);

    const Url address = Url::Parse(url);
    if (IsJar(address)) {
        // "jar:<file address>!/<entry>" nests one address in another, which curl's parser does
        // not read (it wants "//" after a scheme): the entry is what follows "!/assets/".
        static constexpr std::string_view kMarker = "!/assets/";
        size_t at = url.find(kMarker);
        if (at == std::string_view::npos) return malformed();
        std::string_view entry = url.substr(at + kMarker.size());
        std::optional<std::string> rel = Url::Decode(entry.substr(0, entry.find_first_of("?#")));
        if (!rel || rel->empty() || rel->front() == '/' || HasNul(*rel)) return malformed();
        return Confine(streamingDir / *rel, streamingDir, url, error);
    }

    if (address.HasScheme("file")) {
        // Only this machine's files: no host, or "localhost" (curl's parser also takes
        // "127.0.0.1", which names no file here).
        std::string_view host = address.authority();
        if (!address.valid() || (!host.empty() && !EqualsIgnoreCase(host, "localhost")) ||
            !address.path().starts_with('/'))
            return malformed();
        std::optional<std::string> path = Url::Decode(address.path());
        if (!path || HasNul(*path)) return malformed();
        return Confine(fs::path(*path), assetsDir, url, error);
    }

    error = "Unsupported address: " + std::string(url);
    return std::nullopt;
}

}  // namespace engine
