// The one JSON reader of the program. Every document (scenes, templates, layouts, controllers,
// manifests, settings, preferences, configuration, stored analytics parameters) goes through it,
// so that no error of the JSON library reaches the caller as an exception and no value is built
// deep enough to overflow the stack when it is later serialised or destroyed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Files.h"

namespace engine {

struct JsonLimits {
    // Bytes of text. Larger documents are refused before they are parsed.
    size_t maxBytes = size_t{16} * 1024 * 1024;
    // Nested arrays and objects; the top-level container counts as 1. Our own documents nest
    // about 15 deep; 128 keeps recursive walks (dump, destruction, loaders) far from the stack's
    // end while leaving room for any sane document.
    int maxDepth = 128;
    // Values (every number, string, literal, array and object). Our largest document holds a few
    // thousand; the limit bounds the memory a document can take (some 64 bytes a value) well
    // below what its size alone would allow.
    size_t maxElements = 1'000'000;
    // Whether an error may quote the document (the parser's "last read: ..." and a number's
    // text). Off for documents that hold secrets: the error then gives the place and the kind.
    bool quoteText = true;
};

// Parses `text`. On failure returns nothing and sets `error` to "<source>: line L, column C:
// <what went wrong>" (without the "<source>: " part when `source` is empty). Never throws.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view source,
                                        std::string& error, const JsonLimits& limits = {});

// Reads a regular file (see ReadRegularFile) and parses it; `error` names the file. When
// `missing` is given, it is set to whether the file does not exist.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, std::string& error,
                                       const JsonLimits& limits = {}, bool* missing = nullptr);

// `text` with its JSON string escapes decoded wherever they stand, also in text that is no
// valid JSON (a reply cut short): for searching it, not for reading it. Backslashes that start
// no escape are kept.
std::string UnescapeJsonLeniently(std::string_view text);

}  // namespace engine
