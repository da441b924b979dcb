// Parsing a catalogue of 10,000 games into SelfAd records (the remote path: its checks, the
// records with their weight ranges and one log line each, no downloads since no game names an
// address), against pugixml's own parse and walk of the same text reading every field of every
// game, which is the least any reader of the format must do. The records are plain (a shared
// record and std::string texts per game: the shipped catalogue lists 6 games, so no arena is kept
// for 10,000), which costs some 1.6-1.8x here where an arena measured 0.8-1.7x on the same loaded
// machine. Goal: at most 2x. The reader parses with parse_embed_pcdata; the second baseline walks
// that leaner parse too, for the cost of the reader's own work alone.
#include <cstdlib>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/selfads/SelfAdsMgr.h"
#include "sdk/tools/MainThread.h"

namespace {

constexpr int kGames = 10000;

std::string Catalogue() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GamesConfig>\n"
        "  <Version>7</Version>\n  <Games>\n";
    for (int i = 0; i < kGames; ++i) {
        std::string n = std::to_string(i);
        for (const std::string& piece :
             {std::string("    <Game>\n      <Name>Game number "), n,
              std::string("</Name>\n      <Pacakge>com.maker.game"), n,
              std::string("</Pacakge>\n      <Icon>game"), n,
              std::string("_icon.png</Icon>\n      <Image>game"), n,
              std::string("_image.jpg</Image>\n      <Weight>"), std::to_string(1 + i % 30),
              std::string(".5</Weight>\n    </Game>\n")})
            out += piece;
    }
    return out + "  </Games>\n</GamesConfig>\n";
}

const std::string& Text() {
    static const std::string text = Catalogue();
    return text;
}

void BM_ParseIntoSelfAdRecords(benchmark::State& state) {
    benchsupport::BenchWorld world;
    VelSDK::Tools::MainThread::Instance();
    auto& mgr = VelSDK::SelfAds::SelfAdsMgr::Instance();
    std::optional<std::string> text = Text();
    for (auto _ : state) {
        mgr.ParsingRemoteXMLData(text);
        benchmark::DoNotOptimize(mgr.TotalWeight());
        VelSDK::Analytics::Analytics::EventList.clear();
    }
    if (mgr.RemoteSelfAdsList().size() != kGames) state.SkipWithError("not every game was listed");
}
BENCHMARK(BM_ParseIntoSelfAdRecords)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseAndWalk(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments);
        size_t chars = 0;
        float weight = 0;
        for (pugi::xml_node game : doc.child("GamesConfig").child("Games").children()) {
            for (pugi::xml_node field : game.children()) {
                chars += std::char_traits<char>::length(field.child_value());
                if (std::string_view(field.name()) == "Weight") weight += field.text().as_float();
            }
        }
        benchmark::DoNotOptimize(chars);
        benchmark::DoNotOptimize(weight);
    }
}
BENCHMARK(BM_PugixmlParseAndWalk)->Unit(benchmark::kMillisecond);

// The same walk over pugixml's leaner parse, which keeps an element's text as its value (the
// mode the catalogue reader uses): the best pugixml itself does on this text.
void BM_PugixmlEmbeddedParseAndWalk(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(),
                        pugi::parse_default | pugi::parse_comments | pugi::parse_embed_pcdata);
        size_t chars = 0;
        float weight = 0;
        for (pugi::xml_node game : doc.child("GamesConfig").child("Games").children()) {
            for (pugi::xml_node field : game.children()) {
                chars += std::char_traits<char>::length(field.value());
                if (std::string_view(field.name()) == "Weight")
                    weight += static_cast<float>(std::atof(field.value()));
            }
        }
        benchmark::DoNotOptimize(chars);
        benchmark::DoNotOptimize(weight);
    }
}
BENCHMARK(BM_PugixmlEmbeddedParseAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(
        argc, argv,
        {{"catalogue into records / pugixml parse and walk", "BM_ParseIntoSelfAdRecords",
          "BM_PugixmlParseAndWalk"},
         {"catalogue into records / pugixml lean parse and walk", "BM_ParseIntoSelfAdRecords",
          "BM_PugixmlEmbeddedParseAndWalk"}});
}
