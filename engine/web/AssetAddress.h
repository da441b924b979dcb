// Addresses of packed assets: which request addresses name files of the read-only assets folder,
// and which file each one names. Three forms are read:
//   file:///<assets>/StreamingAssets/appConfig.json   a file URL of a file under the assets folder
//   jar:file://<package>!/assets/appConfig.json       the packaged form; the part after "!/assets/"
//                                                     is read from <assets>/StreamingAssets
//   /<assets>/StreamingAssets/appConfig.json          a plain absolute path under the assets folder
// An address whose file lies outside its folder (through "..", an absolute part or a symbolic
// link) is refused. The file and jar forms are percent-decoded: a raw control character in an
// address is refused, while an encoded one ("%0A" in a folder named with a newline) names that
// character; only a decoded NUL is refused. Addresses are read with engine::Url (a file address
// must be one libcurl's parser accepts). Pure functions of the file system; safe on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class AddressKind {
    Http,         // http:// or https://, fetched with curl
    PackedAsset,  // one of the forms above, read from the assets folder
    Unsupported,  // any other scheme, or not an address at all
};

class AssetAddress {
  public:
    // Looks only at the scheme (case-insensitive).
    static AddressKind Classify(std::string_view url);

    // The file that a packed-asset address names: under `assetsDir` for file URLs and plain paths,
    // under `streamingDir` for the jar form. Symbolic links are resolved. The file need not exist.
    // Empty, with `error` set, when the address is malformed or leaves its folder.
    static std::optional<std::filesystem::path> Resolve(std::string_view url,
                                                        const std::filesystem::path& assetsDir,
                                                        const std::filesystem::path& streamingDir,
                                                        std::string& error);
};

}  // namespace engine
