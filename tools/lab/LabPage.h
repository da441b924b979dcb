// The lab's report as one self-contained HTML page (no scripts, fonts or pictures from anywhere:
// charts are inline SVG): the difficulty curve (first-shot win rate by level with its 95 %
// interval), where players give up, interstitials per ten minutes, seconds between
// interstitials, rewarded uptake, and the tables by level and by player.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lab {

class LabPage {
  public:
    // The page of a report made by LabReport::Build.
    static std::string Html(const nlohmann::json& report);
    // `text` with &, <, > and quotes as entities.
    static std::string Escape(std::string_view text);
};

}  // namespace lab
