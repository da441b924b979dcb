// Catalogue texts and pictures for the self-ads tests.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace selfadstest {

// One game element; `extra` goes inside it after the usual children.
inline std::string Game(const std::string& name, const std::string& package,
                        const std::string& weight, const std::string& extra = "") {
    std::string out = "<Game><Name>" + name + "</Name>";
    if (!package.empty()) out += "<Pacakge>" + package + "</Pacakge>";
    out += "<Icon>" + name + "_icon</Icon><Image>" + name + "_image</Image>";
    out += "<Weight>" + weight + "</Weight>" + extra + "</Game>";
    return out;
}

// A whole catalogue; a negative version leaves the Version element out.
inline std::string Catalogue(const std::vector<std::string>& games, int version = -1) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GamesConfig>\n";
    if (version >= 0) out += "  <Version>" + std::to_string(version) + "</Version>\n";
    out += "  <Games>\n";
    for (const auto& g : games)
        out += "    " + g + "\n";
    return out + "  </Games>\n</GamesConfig>\n";
}

// Real PNG bytes of a width x height picture.
inline std::string PngBytes(int width, int height, engine::Color32 fill = {30, 160, 90, 255}) {
    std::vector<uint8_t> png = engine::Texture(width, height, fill).EncodeToPNG();
    return std::string(png.begin(), png.end());
}

}  // namespace selfadstest
