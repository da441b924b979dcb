#include "engine/web/AssetAddress.h"

#include <algorithm>
#include <cctype>

#include "engine/Strings.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// URL path part up to its query or fragment, with %XX escapes decoded.
std::optional<std::string> DecodePath(std::string_view part) {
    part = part.substr(0, part.find_first_of("?#"));
    std::string out;
    out.reserve(part.size());
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            out += part[i];
            continue;
        }
        if (i + 2 >= part.size()) return std::nullopt;
        int hi = HexDigit(part[i + 1]), lo = HexDigit(part[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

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
    auto [r, f] = std::mismatch(realRoot.begin(), realRoot.end(), full.begin(), full.end());
    if (r != realRoot.end() || f == full.end()) {
        error = "Refused to read " + std::string(url) + ": the address leaves the assets folder";
        return std::nullopt;
    }
    return full;
}

}  // namespace

AddressKind AssetAddress::Classify(std::string_view url) {
    if (StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://"))
        return AddressKind::Http;
    if (StartsWithIgnoreCase(url, "file:") || StartsWithIgnoreCase(url, "jar:file:") ||
        url.starts_with('/'))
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

    if (StartsWithIgnoreCase(url, "jar:file:")) {
        static constexpr std::string_view kMarker = "!/assets/";
        size_t at = url.find(kMarker);
        if (at == std::string_view::npos) return malformed();
        std::optional<std::string> rel = DecodePath(url.substr(at + kMarker.size()));
        if (!rel || rel->empty() || rel->front() == '/' || HasNul(*rel)) return malformed();
        return Confine(streamingDir / *rel, streamingDir, url, error);
    }

    if (StartsWithIgnoreCase(url, "file:")) {
        std::string_view rest = url.substr(5);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            size_t slash = rest.find('/');
            if (slash == std::string_view::npos) return malformed();
            std::string_view host = rest.substr(0, slash);
            // Only this machine's files: an empty host or "localhost".
            if (!host.empty() && !(host.size() == 9 && StartsWithIgnoreCase(host, "localhost")))
                return malformed();
            rest.remove_prefix(slash);
        }
        if (!rest.starts_with('/')) return malformed();
        std::optional<std::string> path = DecodePath(rest);
        if (!path || HasNul(*path)) return malformed();
        return Confine(fs::path(*path), assetsDir, url, error);
    }

    error = "Unsupported address: " + std::string(url);
    return std::nullopt;
}

}  // namespace engine
