/*
 * Turns the lab's report JSON into one HTML page that carries its own style sheet and inline SVG
 * charts. Html reads the report through Num, Obj and Arr, which answer a missing or mistyped entry
 * with 0 or an empty container, so absent sections come out as zeros, blanks or empty charts. Each
 * chart function returns a finished SVG string; all but Uptake build it with Chart, whose X and Y
 * map data to SVG units and whose Svg wraps the collected marks in grid, axis and labels. Strings
 * taken from the report pass through Escape on their way into the markup. Nothing changes between
 * calls, so the one order to keep is that marks are added to a Chart before its Svg is called.
 */
#include "tools/lab/LabPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lab {

using nlohmann::json;

namespace {

// Chart frame in SVG units; the page scales it to the card's width.
constexpr double kW = 560, kH = 260;
// The margins leave a plot area from x 52 to 544 and from y 14 to 218, that is 492 by 204 units.
// The left one holds the tick numbers and the turned y label, the bottom one the category labels
// and the x label.
constexpr double kLeft = 52, kRight = 16, kTop = 14, kBottom = 42;
constexpr const char* kBlue = "#2f6fb3";
constexpr const char* kBand = "#cfe0f3";
constexpr const char* kOrange = "#e07b28";
constexpr const char* kGrey = "#9aa3ad";
constexpr const char* kGreen = "#3a9a5b";

// `format` must hold exactly one conversion, and it must take a double; whole numbers are
// therefore printed with "%.0f". A result longer than 63 characters is cut off by snprintf.
std::string Fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
// One decimal is enough for coordinates in a frame of 560 units and keeps the page small.
std::string N(double v) {
    return Fmt("%.1f", v);
}

// A missing key, a null and a string all read as 0, so a caller that must tell "absent" from
// "zero" has to look at the JSON itself, as the interval column in Html does.
double Num(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0;
}
// Returns a reference into `j`, or to one shared empty object, so calls can be nested and the
// result held without a copy. It stays valid only as long as the JSON behind it, so don't pass a
// temporary.
const json& Obj(const json& j, const char* key) {
    static const json empty = json::object();
    auto it = j.find(key);
    return it != j.end() && it->is_object() ? *it : empty;
}
const json& Arr(const json& j, const char* key) {
    static const json empty = json::array();
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : empty;
}

// A round step for about four grid lines up to `max` (at least 1 for counts).
double NiceStep(double max, bool whole) {
    // The logarithm below needs a positive number, so an empty range gets a fixed step.
    if (max <= 0) return whole ? 1 : 0.25;
    // Takes the smallest of 1, 2, 2.5, 5 and 10 times a power of ten that is at least a quarter of
    // `max`. For 42 the quarter is 10.5 and the decade 10; 10 is too small, so the step is 20.
    const double raw = max / 4;
    const double decade = std::pow(10, std::floor(std::log10(raw)));
    double step = 10 * decade;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * decade >= raw) {
            step = m * decade;
            break;
        }
    // Counts can't be split, so a step of 0.25 becomes 1 and 2.5 becomes 3.
    return whole ? std::max(1.0, std::ceil(step)) : step;
}
// The axis's upper end: a whole number of steps that holds `max`.
double NiceMax(double max, bool whole = true) {
    // For 7 the step is 2, and 7 / 2 = 3.5 rounds up to 4 steps, giving 8. The 1e-9 stops a
    // quotient that rounding left just above a whole number from adding an empty step; the result
    // is at least one step, never 0.
    const double step = NiceStep(max, whole);
    return step * std::max(1.0, std::ceil(max / step - 1e-9));
}

// Collects marks as SVG text in body_, in the order they are to be painted. `yMax` must be above
// zero because Y divides by it; callers pass 1 for a percent axis or a NiceMax of at least 1.
class Chart {
  public:
    // Percent axes run from 0 to 1; other axes are counts, gridded at whole steps.
    Chart(double yMax, std::string yLabel, std::string xLabel, bool percent = false)
        : yMax_(yMax),
          yStep_(percent ? 0.25 : NiceStep(yMax, true)),
          percent_(percent),
          yLabel_(std::move(yLabel)),
          xLabel_(std::move(xLabel)) {}

    // `fraction` is the place across the plot area: 0 is x 52, 1 is x 544. Callers with n
    // categories pass i / n for the left edge of slot i and (i + 0.5) / n for its middle.
    double X(double fraction) const { return kLeft + fraction * (kW - kLeft - kRight); }
    // SVG's y grows downwards, so the value is subtracted from the baseline: 0 lands on 218 and
    // yMax_ on 14. The height of a bar is therefore Y(0) - Y(v), not the other way round.
    double Y(double v) const { return kH - kBottom - v / yMax_ * (kH - kTop - kBottom); }

    // Takes finished markup and escapes nothing, unlike Rect and Text, which escape the text they
    // are given.
    void Add(const std::string& s) { body_ += s; }
    // `x` and `y` are the top left corner in SVG units. Width and height are held at 0 or more
    // because SVG does not allow negative ones; `tip` becomes the title that browsers show on
    // hover.
    void Rect(double x, double y, double w, double h, const char* fill, const std::string& tip) {
        body_ += "<rect x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(std::max(0.0, w)) +
                 "\" height=\"" + N(std::max(0.0, h)) + "\" fill=\"" + fill + "\"><title>" +
                 LabPage::Escape(tip) + "</title></rect>";
    }
    void Text(double x, double y, const std::string& text, const char* anchor = "middle",
              const char* cls = "tick") {
        body_ += "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" text-anchor=\"" + anchor +
                 "\" class=\"" + cls + "\">" + LabPage::Escape(text) + "</text>";
    }
    // Category labels under the x axis, thinned to fit.
    void XLabels(const std::vector<std::string>& labels) {
        // Rounds n / 15 up to get the spacing: 15 labels are all drawn, 30 give a spacing of 2.
        // The last label is drawn whatever the spacing, so 30 levels show 1, 3, 5 up to 29, and
        // then 30. With no labels the loop does not run and nothing is divided by n.
        const size_t n = labels.size();
        const size_t every = std::max<size_t>(1, (n + 14) / 15);
        for (size_t i = 0; i < n; ++i)
            if (i % every == 0 || i + 1 == n)
                Text(X((static_cast<double>(i) + 0.5) / static_cast<double>(n)), kH - kBottom + 16,
                     labels[i]);
    }

    // SVG paints in document order, so the grid goes first, the marks over it, and the zero line
    // last, where the feet of the bars can't cover it.
    std::string Svg(const std::string& label) const {
        std::string s = "<svg viewBox=\"0 0 " + N(kW) + " " + N(kH) +
                        "\" role=\"img\" aria-label=\"" + LabPage::Escape(label) + "\">";
        // Rounded rather than cut, so that a quotient a hair under a whole number does not lose a
        // line. A percent axis has 1 / 0.25 = 4 steps and so five lines, from 0% to 100%.
        const int lines = static_cast<int>(std::lround(yMax_ / yStep_));
        for (int k = 0; k <= lines; ++k) {
            const double v = yStep_ * k;
            const double y = Y(v);
            s += "<line x1=\"" + N(kLeft) + "\" x2=\"" + N(kW - kRight) + "\" y1=\"" + N(y) +
                 "\" y2=\"" + N(y) + "\" class=\"grid\"/>";
            std::string t = percent_ ? Fmt("%.0f%%", v * 100) : Fmt("%g", v);
            s += "<text x=\"" + N(kLeft - 6) + "\" y=\"" + N(y + 4) +
                 "\" text-anchor=\"end\" class=\"tick\">" + t + "</text>";
        }
        s += body_;
        s += "<line x1=\"" + N(kLeft) + "\" x2=\"" + N(kW - kRight) + "\" y1=\"" + N(Y(0)) +
             "\" y2=\"" + N(Y(0)) + "\" class=\"axis\"/>";
        s += "<text x=\"" + N((kLeft + kW - kRight) / 2) + "\" y=\"" + N(kH - 6) +
             "\" text-anchor=\"middle\" class=\"label\">" + LabPage::Escape(xLabel_) + "</text>";
        s += "<text transform=\"translate(13 " + N((kTop + kH - kBottom) / 2) +
             ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">" + LabPage::Escape(yLabel_) +
             "</text>";
        return s + "</svg>";
    }

  private:
    double yMax_, yStep_;
    bool percent_;
    std::string yLabel_, xLabel_;
    std::string body_;
};

// `title` and `note` are plain text and are escaped here; `svg` is inserted as it is and must be
// finished markup.
std::string Card(const std::string& title, const std::string& note, const std::string& svg) {
    return "<section class=\"card\"><h2>" + LabPage::Escape(title) + "</h2><p class=\"note\">" +
           LabPage::Escape(note) + "</p>" + svg + "</section>\n";
}

// Draws the win rate of each level as a dot and a line over the band of its interval. x follows
// the position in the array, not the level number, which serves only as the label.
std::string DifficultyCurve(const json& levels) {
    Chart c(1, "first-shot win rate", "level", true);
    const size_t n = std::max<size_t>(1, levels.size());
    std::string band, upper, lower, line, dots;
    std::vector<std::string> labels;
    std::vector<std::pair<double, double>> up, down;
    for (size_t i = 0; i < levels.size(); ++i) {
        const json& l = levels[i];
        labels.push_back(std::to_string(static_cast<int>(Num(l, "level"))));
        // A level nobody played has no rate, and drawing it would show a false 0 %. Its label is
        // already stored, so it keeps its slot on the axis, and the line runs straight on to the
        // next level that was played.
        if (Num(l, "players") <= 0) continue;
        const double x = c.X((static_cast<double>(i) + 0.5) / static_cast<double>(n));
        const json& ci = Arr(l, "firstShotWinRate95");
        const double lo = ci.size() == 2 && ci[0].is_number() ? ci[0].get<double>() : 0;
        const double hi = ci.size() == 2 && ci[1].is_number() ? ci[1].get<double>() : 0;
        const double rate = Num(l, "firstShotWinRate");
        up.emplace_back(x, c.Y(hi));
        down.emplace_back(x, c.Y(lo));
        line += (line.empty() ? "M" : " L") + N(x) + " " + N(c.Y(rate));
        dots += "<circle cx=\"" + N(x) + "\" cy=\"" + N(c.Y(rate)) + "\" r=\"3.2\" fill=\"" +
                kBlue + "\"><title>level " + labels.back() + ": " + Fmt("%.0f", rate * 100) +
                " % of " + Fmt("%.0f", Num(l, "players")) +
                " players won with the first shot (95 % interval " + Fmt("%.0f", lo * 100) + "–" +
                Fmt("%.0f", hi * 100) + " %)</title></circle>";
    }
    // The outline follows the upper bounds from left to right and the lower ones back from right
    // to left; in the same direction both times, the polygon would cross itself. The band is added
    // first so that the line and the dots are painted over it. Without points the chart keeps just
    // its frame and labels.
    if (!up.empty()) {
        std::string poly;
        for (auto& p : up)
            poly += N(p.first) + "," + N(p.second) + " ";
        for (auto it = down.rbegin(); it != down.rend(); ++it)
            poly += N(it->first) + "," + N(it->second) + " ";
        c.Add("<polygon points=\"" + poly + "\" fill=\"" + kBand + "\"/>");
        c.Add("<path d=\"" + line + "\" fill=\"none\" stroke=\"" + kBlue +
              "\" stroke-width=\"2\"/>");
        c.Add(dots);
    }
    c.XLabels(labels);
    return c.Svg("difficulty curve");
}

// Stacks two bars per level, so the axis has to hold the largest sum of both counts, not the
// larger count. It is at least 1 so that a lab without stops still has a usable axis.
std::string GiveUps(const json& levels) {
    double max = 0;
    for (const json& l : levels)
        max = std::max(max, Num(l, "gaveUp") + Num(l, "outOfTime"));
    Chart c(NiceMax(std::max(1.0, max)), "players who stopped", "level");
    const size_t n = std::max<size_t>(1, levels.size());
    const double slot = (kW - kLeft - kRight) / static_cast<double>(n);
    std::vector<std::string> labels;
    for (size_t i = 0; i < levels.size(); ++i) {
        const json& l = levels[i];
        const std::string level = std::to_string(static_cast<int>(Num(l, "level")));
        labels.push_back(level);
        // The bar takes the middle 70 % of its slot, with 15 % left free on either side.
        const double x = c.X(static_cast<double>(i) / static_cast<double>(n)) + slot * 0.15;
        const double g = Num(l, "gaveUp"), t = Num(l, "outOfTime");
        c.Rect(x, c.Y(g), slot * 0.7, c.Y(0) - c.Y(g), kOrange,
               "level " + level + ": " + Fmt("%.0f", g) + " gave up after misses");
        // Sits on top of the orange bar, from g up to g + t. With 3 gave up and 2 out of time on
        // an axis to 6, orange runs from y 218 to 116 and grey from 116 to 48.
        c.Rect(x, c.Y(g + t), slot * 0.7, c.Y(g) - c.Y(g + t), kGrey,
               "level " + level + ": " + Fmt("%.0f", t) + " ran out of time");
    }
    c.XLabels(labels);
    return c.Svg("where players give up");
}

// A histogram of `values` in about ten bins from 0.
// `values`: [value, count] pairs.
std::string Histogram(const json& values, const char* colour, const std::string& xLabel,
                      const std::string& unit, double marker, const std::string& markerLabel) {
    // Each entry must be an array of a number and an integer, since both are read without a check;
    // Html filters the lists before it calls this.
    double max = 0;
    for (const json& v : values)
        max = std::max(max, v[0].get<double>());
    // With no values, or only zeros, this is tiny but still positive, so the divisions by `width`
    // and `top` below stay defined.
    const double top = NiceMax(std::max(max, 1e-9), false);
    const int bins = 10;
    const double width = top / bins;
    std::vector<int64_t> counts(bins, 0);
    // A bin holds its lower edge but not its upper one, except the last, where the clamp also puts
    // a value equal to `top`. With a largest value of 42 the axis ends at 60 and bins are 6 wide,
    // so 42 falls in bin 7, from 42 to 48. The pair's count is added, not 1.
    for (const json& v : values)
        counts[static_cast<size_t>(std::clamp(static_cast<int>(v[0].get<double>() / width), 0,
                                              bins - 1))] += v[1].get<int64_t>();
    const int64_t most = *std::max_element(counts.begin(), counts.end());
    Chart c(NiceMax(static_cast<double>(std::max<int64_t>(1, most))), "count", xLabel);
    const double slot = (kW - kLeft - kRight) / bins;
    std::vector<std::string> labels;
    for (int b = 0; b < bins; ++b) {
        const double x = c.X(static_cast<double>(b) / bins);
        const double lo = b * width, hi = (b + 1) * width;
        const auto n = static_cast<double>(counts[static_cast<size_t>(b)]);
        // The bar is inset by one unit on each side, which leaves a gap of two between neighbours.
        c.Rect(x + 1, c.Y(n), slot - 2, c.Y(0) - c.Y(n), colour,
               Fmt("%g", lo) + "–" + Fmt("%g", hi) + " " + unit + ": " +
                   std::to_string(counts[static_cast<size_t>(b)]));
    }
    // These labels name bin edges, not bins, so they stand at b / bins and run to the end of the
    // axis; XLabels would centre them under the bars.
    for (int b = 0; b <= bins; b += 2)
        c.Text(c.X(static_cast<double>(b) / bins), kH - kBottom + 16, Fmt("%g", b * width));
    if (!values.empty()) {
        // A marker beyond the axis is held at its edge. The label starts just right of the line
        // but no further than x 454, which leaves 90 units for its text before the plot area ends.
        const double x = c.X(std::clamp(marker / top, 0.0, 1.0));
        c.Add("<line x1=\"" + N(x) + "\" x2=\"" + N(x) + "\" y1=\"" + N(kTop) + "\" y2=\"" +
              N(c.Y(0)) + "\" class=\"marker\"/>");
        c.Text(std::min(x + 4, kW - kRight - 90), kTop + 12, markerLabel, "start", "mark");
    }
    if (values.empty()) c.Text(kW / 2, kH / 2, "none", "middle", "label");
    return c.Svg(xLabel);
}

// Lays out horizontal bars by itself, since Chart has only a vertical value axis. All five rows
// share one scale, so their lengths can be compared; the row height and the loop both count on
// five entries in `rows`.
std::string Uptake(const json& rewarded) {
    struct Row {
        const char* label;
        const char* key;
        const char* colour;
    };
    const Row rows[] = {{"defeats (free continue offered)", "offered", kGrey},
                        {"free continue pressed", "asked", kBlue},
                        {"rewarded ad on screen", "watched", kBlue},
                        {"reward paid (continued)", "paid", kGreen},
                        {"closed before the reward", "closedEarly", kOrange}};
    const double offered = Num(rewarded, "offered");
    // Starting at 1 keeps `top` above zero when no player was ever defeated.
    double max = 1;
    for (const Row& r : rows)
        max = std::max(max, Num(rewarded, r.key));
    const double top = NiceMax(max, false);
    std::string s = "<svg viewBox=\"0 0 " + N(kW) + " " + N(kH) +
                    "\" role=\"img\" aria-label=\"rewarded uptake\">";
    const double left = 210, right = kW - 70, rowH = (kH - 20) / 5.0;
    for (size_t i = 0; i < 5; ++i) {
        const double v = Num(rewarded, rows[i].key);
        const double y = 10 + rowH * static_cast<double>(i);
        // Bars start at x 210 and have 280 units for `top`. With 40 offered and 10 asked, `top` is
        // 40, the second bar is 70 long and its text reads "10 (25%)".
        const double w = (right - left) * v / top;
        s += "<text x=\"" + N(left - 8) + "\" y=\"" + N(y + rowH / 2 + 4) +
             "\" text-anchor=\"end\" class=\"label\">" + rows[i].label + "</text>";
        // At least one unit wide, so a row with a count of 0 still shows a sliver of its colour.
        s += "<rect x=\"" + N(left) + "\" y=\"" + N(y + 8) + "\" width=\"" + N(std::max(w, 1.0)) +
             "\" height=\"" + N(rowH - 16) + "\" fill=\"" + rows[i].colour + "\"/>";
        std::string value = Fmt("%.0f", v);
        // The first row is itself the base of the percentages, so it shows only its count; without
        // defeats there is no base and no row gets one.
        if (offered > 0 && i > 0) value += Fmt(" (%.0f%%)", v / offered * 100);
        s += "<text x=\"" + N(left + w + 6) + "\" y=\"" + N(y + rowH / 2 + 4) +
             "\" class=\"value\">" + value + "</text>";
    }
    return s + "</svg>";
}

std::string Stat(const std::string& value, const std::string& label) {
    return "<div class=\"stat\"><b>" + LabPage::Escape(value) + "</b><span>" +
           LabPage::Escape(label) + "</span></div>";
}

// The formatted number goes in unescaped, so `format` should be free of markup characters.
std::string Cell(double v, const char* format = "%.0f") {
    return "<td>" + Fmt(format, v) + "</td>";
}

// The class names here are the ones written by Card, Stat, Chart, Uptake and Html, and renaming
// one means changing both sides. The eight stat tiles fill two rows of four. Each svg takes the
// full width of its card and scales its 560 by 260 frame, text included.
const char* kStyle = R"(
body { font: 14px/1.45 "DejaVu Sans", Verdana, sans-serif; margin: 0; background: #f3f5f8; color: #1d2733; }
header { background: #1f3b5a; color: #fff; padding: 22px 32px 18px; }
header h1 { margin: 0 0 4px; font-size: 24px; font-weight: 600; }
header p { margin: 0; color: #c9d6e4; }
main { max-width: 1216px; margin: 0 auto; padding: 20px 16px 40px; }
.stats { display: grid; grid-template-columns: repeat(4, 1fr); gap: 12px; margin-bottom: 18px; }
.stat { background: #fff; border-radius: 8px; padding: 12px 14px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
.stat b { display: block; font-size: 22px; color: #1f3b5a; }
.stat span { color: #5b6773; font-size: 12px; }
.grid2 { display: grid; grid-template-columns: 1fr 1fr; gap: 16px; }
.card { background: #fff; border-radius: 8px; padding: 14px 16px 8px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
.card h2 { margin: 0; font-size: 16px; }
.card .note { margin: 2px 0 6px; color: #5b6773; font-size: 12px; min-height: 2.9em; }
svg { width: 100%; height: auto; display: block; }
svg .grid { stroke: #e4e8ed; } svg .axis { stroke: #7a8591; }
svg .tick { font-size: 11px; fill: #5b6773; } svg .label { font-size: 12px; fill: #34404c; }
svg .value { font-size: 12px; fill: #1d2733; font-weight: 600; }
svg .marker { stroke: #c0392b; stroke-dasharray: 4 3; stroke-width: 1.5; } svg .mark { font-size: 11px; fill: #c0392b; }
details { background: #fff; border-radius: 8px; padding: 10px 16px; margin-top: 16px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
summary { font-weight: 600; cursor: pointer; }
table { border-collapse: collapse; width: 100%; margin-top: 8px; font-size: 12px; }
th, td { padding: 3px 8px; text-align: right; border-bottom: 1px solid #e8ebef; }
th { background: #f0f3f6; position: sticky; top: 0; } td:first-child, th:first-child { text-align: left; }
.settings { font-family: "DejaVu Sans Mono", monospace; font-size: 12px; color: #c9d6e4; }
@media (max-width: 900px) { .grid2, .stats { grid-template-columns: 1fr 1fr; } }
)";

}  // namespace

// Goes through the text once, so the ampersand of an entity it has just written is not escaped
// again. Both kinds of quote are replaced, which makes the result fit for attribute values such as
// aria-label as well as for element text. Other bytes, those of multi-byte UTF-8 characters
// included, are copied unchanged.
std::string LabPage::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Builds the page from top to bottom in one string; tags opened in one step are closed in a later
// one, so blocks can't be moved on their own. The references below point into `report`, which is
// only read.
std::string LabPage::Html(const json& report) {
    const json& settings = Obj(report, "settings");
    const json& totals = Obj(report, "totals");
    const json& levels = Arr(report, "levels");
    const json& players = Arr(report, "players");
    const json& rewarded = Obj(totals, "rewarded");
    const json& gaps = Obj(totals, "secondsBetweenInterstitials");
    const json& itt = Obj(Obj(totals, "ads"), "interstitial");

    // Stands when the settings list nothing for the ad network; otherwise the strings of the list
    // are joined with commas and anything that is not a string is left out.
    std::string fill = "sandbox defaults (every load fills)";
    const json& adnet = Arr(settings, "adnet");
    if (!adnet.empty()) {
        fill.clear();
        for (const json& kv : adnet)
            if (kv.is_string()) fill += (fill.empty() ? "" : ", ") + kv.get<std::string>();
    }
    const double minutes = Num(settings, "minutes");
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Arrow lab: balance and ad pacing</title><style>" +
        std::string(kStyle) + "</style></head><body>\n";
    h += "<header><h1>Balance and ad pacing</h1><p>" + Fmt("%.0f", Num(settings, "players")) +
         " simulated players, levels 1–" + Fmt("%.0f", Num(settings, "levels")) + ", skill " +
         Fmt("%g", Num(settings, "skill")) + ", patience " + Fmt("%g", Num(settings, "patience")) +
         " misses, " +
         (minutes > 0 ? Fmt("%g", minutes) + " minutes of play at most" : "no time limit") +
         ", seed " + Fmt("%.0f", Num(settings, "seed")) +
         "</p><p class=\"settings\">ad network: " + Escape(fill) + "</p></header>\n<main>\n";
    // Tasks that ended without all their players: the report is short of them until resumed.
    const json& failedTasks = Arr(report, "failedTasks");
    if (!failedTasks.empty()) {
        h += "<section class=\"card\"><h2>Players missing</h2><p class=\"note\">These tasks "
             "ended without every player's summary; <code>arrow --resume</code> on this folder "
             "plays the missing players.</p><table><tr><th>task</th><th>job</th><th>state</th>"
             "<th>players</th><th>missing</th></tr>";
        for (const json& t : failedTasks) {
            const json& range = Arr(t, "players");
            // Gives an empty cell when the entry is absent or not a string, and escapes it
            // otherwise, so the result can go straight into the markup.
            auto text = [&](const char* key) {
                auto it = t.find(key);
                return Escape(it != t.end() && it->is_string() ? it->get<std::string>() : "");
            };
            h += "<tr>" + Cell(Num(t, "task")) + "<td>" + text("job") + "</td><td>" +
                 text("state") + "</td><td>" +
                 (range.size() == 2 ? Fmt("%.0f", range[0].get<double>()) + "–" +
                                          Fmt("%.0f", range[1].get<double>())
                                    : "") +
                 "</td>" + Cell(Num(t, "missing")) + "</tr>";
        }
        h += "</table></section>\n";
    }
    h += "<div class=\"stats\">";
    const double asked = Num(rewarded, "asked");
    h += Stat(Fmt("%.0f%%", Num(totals, "firstShotWinRate") * 100), "first shots that win");
    h += Stat(Fmt("%.0f", Num(totals, "shots")),
              "shots (" + Fmt("%.0f", Num(totals, "wins")) + " wins, " +
                  Fmt("%.0f", Num(totals, "misses")) + " misses, " +
                  Fmt("%.0f", Num(totals, "defeats")) + " defeats)");
    h += Stat(Fmt("%.1f", Num(totals, "interstitialsPerTenMinutes")),
              "interstitials per ten minutes");
    h += Stat(Fmt("%.0f s", Num(gaps, "median")), "median time between interstitials");
    h += Stat(Fmt("%.0f", Num(itt, "shown")) + " / " + Fmt("%.0f", Num(itt, "requested")),
              "interstitials shown / requested");
    // The share here is of the continues pressed, while the uptake chart below takes its
    // percentages from the defeats. With 40 defeats, 10 pressed and 8 paid, this tile says 80% and
    // the chart's "paid" row 20%. With none pressed a dash replaces the division.
    h += Stat(asked > 0 ? Fmt("%.0f%%", Num(rewarded, "paid") / asked * 100) : "–",
              "free continues that paid (" + Fmt("%.0f", Num(rewarded, "paid")) + " of " +
                  Fmt("%.0f", asked) + ")");
    h += Stat(Fmt("%.0f min", Num(totals, "secondsPlayed") / 60), "game time played in all");
    h += Stat(Fmt("%g", Num(Obj(totals, "levelsReached"), "median")),
              "median level reached (" + Fmt("%.0f", Num(Obj(totals, "stops"), "finished")) +
                  " players won them all)");
    // Opens the two-column grid for the six cards that follow; it is closed after the "Ads by
    // slot" card.
    h += "</div>\n<div class=\"grid2\">\n";

    h += Card("Difficulty curve",
              "Share of players whose first shot at a level hit the apple; the band is the 95 % "
              "interval of that share.",
              DifficultyCurve(levels));
    h += Card("Where players give up",
              "Players who stopped on a level: gave up after their misses (orange) or ran out of "
              "time (grey). " +
                  Fmt("%.0f", Num(Obj(totals, "stops"), "finished")) + " won every level.",
              GiveUps(levels));
    // Over every player: [value, count] pairs, where the table below shows a sample.
    json per10 = json::array(), gapList = json::array();
    // Fills both lists in one loop, choosing the report's key by which list is at hand. Entries
    // that are not a number with an integer count are dropped, because Histogram reads both
    // without checking.
    for (auto* list : {&per10, &gapList})
        for (const json& v :
             Arr(Obj(report, "distributions"),
                 list == &per10 ? "interstitialsPerTenMinutes" : "secondsBetweenInterstitials"))
            if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number_integer())
                list->push_back(v);
    // Read from the totals rather than averaged over the pairs, so the marker and the tile above
    // show the same figure.
    const double mean10 = Num(totals, "interstitialsPerTenMinutes");
    h += Card("Interstitials per ten minutes",
              "Players by how many interstitials they saw per ten minutes of play; the line is "
              "the rate over all players.",
              Histogram(per10, kBlue, "interstitials per ten minutes", "", mean10,
                        Fmt("all: %.1f", mean10)));
    h += Card("Seconds between interstitials",
              "Game time from one interstitial to the next, over every player; the line is the "
              "median.",
              Histogram(gapList, kOrange, "seconds between interstitials", "s", Num(gaps, "median"),
                        Fmt("median %.0f s", Num(gaps, "median"))));
    h += Card("Rewarded uptake",
              "From defeats, which offer the free continue, to rewards paid; percentages of the "
              "defeats.",
              Uptake(rewarded));

    // The ads by slot, as a small table in the last card.
    std::string slots =
        "<table><tr><th>slot</th><th>requested</th><th>shown</th><th>failed</th>"
        "<th>closed</th><th>paid events</th></tr>";
    // The slot's name is both the key in the report and the text of the row; a slot the report
    // lacks gives a row of zeros.
    for (const char* slot : {"banner", "interstitial", "rewarded"}) {
        const json& s = Obj(Obj(totals, "ads"), slot);
        slots += std::string("<tr><td>") + slot + "</td>" + Cell(Num(s, "requested")) +
                 Cell(Num(s, "shown")) + Cell(Num(s, "failed")) + Cell(Num(s, "closed")) +
                 Cell(Num(s, "paid")) + "</tr>";
    }
    slots += "</table>";
    h += "<section class=\"card\"><h2>Ads by slot</h2><p class=\"note\">From the players' own "
         "analytics events: requests, shows, failed loads, failed shows and time-outs, closes, "
         "and paid events (revenue reported).</p>" +
         slots + "</section>\n</div>\n";

    h += "<details open><summary>By level</summary><table><tr><th>level</th><th>players</th>"
         "<th>attempts</th><th>wins</th><th>misses</th><th>defeats</th><th>first-shot win "
         "rate</th><th>95 % interval</th><th>gave up</th><th>out of time</th></tr>";
    for (const json& l : levels) {
        const json& ci = Arr(l, "firstShotWinRate95");
        // Left blank unless both bounds are numbers, so a level without an interval does not read
        // as 0–0 %.
        std::string interval = ci.size() == 2 && ci[0].is_number() && ci[1].is_number()
                                   ? Fmt("%.0f", ci[0].get<double>() * 100) + "–" +
                                         Fmt("%.0f %%", ci[1].get<double>() * 100)
                                   : "";
        h += "<tr>" + Cell(Num(l, "level")) + Cell(Num(l, "players")) + Cell(Num(l, "attempts")) +
             Cell(Num(l, "wins")) + Cell(Num(l, "misses")) + Cell(Num(l, "defeats")) +
             Cell(Num(l, "firstShotWinRate") * 100, "%.0f %%") + "<td>" + interval + "</td>" +
             Cell(Num(l, "gaveUp")) + Cell(Num(l, "outOfTime")) + "</tr>";
    }
    h += "</table></details>\n";
    const json& table = Obj(report, "playersTable");
    const double every = Num(table, "every");
    h += "<details><summary>By player</summary>";
    // A value above 1 means the table holds a sample, which the note must say; 1, or a missing
    // entry, which reads as 0, prints no note.
    if (every > 1)
        h += "<p class=\"note\">One player in " + Fmt("%.0f", every) + ", " +
             Fmt("%.0f", Num(table, "shown")) + " of " + Fmt("%.0f", Num(table, "of")) +
             "; the charts and totals above are over every player, and report.json lists "
             "them all.</p>";
    h += "<table><tr><th>player</th><th>levels "
         "reached</th><th>stopped</th><th>minutes</th><th>interstitials</th><th>per 10 "
         "min</th><th>rewarded watched</th><th>rewards paid</th><th>ads failed</th></tr>";
    for (const json& p : players) {
        const json& ads = Obj(p, "ads");
        // The column adds up the failures of all three slots, as the row has no room to tell them
        // apart.
        double failed = 0;
        for (const char* slot : {"banner", "interstitial", "rewarded"})
            failed += Num(Obj(ads, slot), "failed");
        auto stop = p.find("stop");
        h += "<tr>" + Cell(Num(p, "player")) + Cell(Num(p, "levelsReached")) + "<td>" +
             Escape(stop != p.end() && stop->is_string() ? stop->get<std::string>() : "") +
             "</td>" + Cell(Num(p, "secondsPlayed") / 60, "%.1f") +
             Cell(Num(Obj(ads, "interstitial"), "shown")) +
             Cell(Num(p, "interstitialsPerTenMinutes"), "%.1f") +
             Cell(Num(Obj(p, "rewarded"), "watched")) + Cell(Num(Obj(p, "rewarded"), "paid")) +
             Cell(failed) + "</tr>";
    }
    h += "</table></details>\n</main></body></html>\n";
    return h;
}

}  // namespace lab
