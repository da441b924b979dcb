// Parsing a catalogue of 10,000 games into SelfAd records (the remote path: its checks, the
// records with their weight ranges and one log line each, no downloads since no game names an
// address), against pugixml's own parse and walk of the same text reading every field of every
// game, which is the least any reader of the format must do. The records are plain (a shared
// record and std::string texts per game: the shipped catalogue lists 6 games, so no arena is kept
// for 10,000), which costs some 1.6-1.8x here where an arena measured 0.8-1.7x on the same loaded
// machine. Goal: at most 2x. The reader parses with parse_embed_pcdata; the second baseline walks
// that leaner parse too, for the cost of the reader's own work alone.
//
// Showing the more-games panel with a remote game whose picture and icon are 4096 x 4096 PNG
// files: BM_MorePanelShow/1 with the picture file unchanged since the last show (the pictures
// made then serve), BM_MorePanelShow/0 with the kept pictures dropped before each show (each
// decoded at its drawn size); BM_WholePictureDecode is what every show did before for each of
// its three pictures (the file read and decoded at its own size), so a show cost three of it
// plus the panel's own work.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/render/PictureCache.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/selfads/MoreSelfAdsPanel.h"
#include "sdk/selfads/SelfAd.h"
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

constexpr int kBigSide = 4096;

struct PanelWorld : benchsupport::BenchWorld {
    PanelWorld()
        : BenchWorld([](engine::EngineConfig& c) { c.assetsDir = ARROW_SOURCE_ASSETS_DIR; }) {
        VelSDK::Tools::MainThread::Instance();
        VelSDK::Config::SDKConfig::Reset();
        engine::RegisterPictureLoaders(engine->resources());
        engine->AddSubsystem(std::make_unique<engine::UISystem>(*engine));
        std::filesystem::create_directories(dir / "data");
        const auto png = engine::Texture(kBigSide, kBigSide, {40, 120, 200, 255}).EncodeToPNG();
        std::ofstream(dir / "data" / "big.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        game = std::make_shared<VelSDK::SelfAds::SelfAd>();
        game->IsRemote = true;
        game->Name = std::string("Big");
        game->Pacakge = std::string("com.big");
        game->Image = std::string("big.png");
        game->Icon = std::string("big.png");
        auto& mgr = VelSDK::SelfAds::SelfAdsMgr::Instance();
        mgr.ShowMoreSelfAd(false, 10);
        panel = engine->FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>();
    }
    ~PanelWorld() { VelSDK::Config::SDKConfig::Reset(); }
    void Show() {
        panel->ShowMoreSelfAd(
            {}, [this](const VelSDK::SelfAds::SelfAdPtr&) { return game; }, 10, false);
        engine->Step(1.0 / 60);
        panel->Hide();
    }
    VelSDK::SelfAds::SelfAdPtr game;
    VelSDK::SelfAds::MoreSelfAdsPanel* panel = nullptr;
};

void BM_MorePanelShow(benchmark::State& state) {
    PanelWorld world;
    if (!world.panel) {
        state.SkipWithError("no more-games panel");
        return;
    }
    const bool kept = state.range(0) == 1;
    auto& pictures = VelSDK::SelfAds::SelfAd::Pictures();
    pictures.Clear();
    world.Show();
    const int before = pictures.decodes();
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            pictures.Clear();
            state.ResumeTiming();
        }
        world.Show();
    }
    state.counters["decodes/show"] =
        static_cast<double>(pictures.decodes() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MorePanelShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WholePictureDecode(benchmark::State& state) {
    PanelWorld world;
    for (auto _ : state) {
        std::ifstream in(world.dir / "data" / "big.png", std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        benchmark::DoNotOptimize(VelSDK::SelfAds::SelfAd::GetSprite(bytes));
    }
}
BENCHMARK(BM_WholePictureDecode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(
        argc, argv,
        {{"catalogue into records / pugixml parse and walk", "BM_ParseIntoSelfAdRecords",
          "BM_PugixmlParseAndWalk"},
         {"catalogue into records / pugixml lean parse and walk", "BM_ParseIntoSelfAdRecords",
          "BM_PugixmlEmbeddedParseAndWalk"},
         {"more-games show, pictures kept / one whole 4096 decode", "BM_MorePanelShow/1",
          "BM_WholePictureDecode"},
         {"more-games show, pictures decoded / one whole 4096 decode", "BM_MorePanelShow/0",
          "BM_WholePictureDecode"}});
}
