#include "app/DevTools.h"

#include <cstdio>

#include "app/ExitCodes.h"
#include "app/Options.h"

// The browser build links the bot alone (ARROW_BOT_TOOL); the developer build all the tools.
#if defined(ARROW_DEVELOPER_TOOLS) || defined(ARROW_BOT_TOOL)
#define ARROW_HAS_BOT 1
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/Runner.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "game/GameMgr.h"
#include "legacy/AdsWL.h"
#include "legacy/GameInterface.h"
#include "legacy/GameR.h"
#include "legacy/WLTAds.h"
#include "platform/adnet/Sandbox.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/core/SDKMgr.h"
#include "tools/bot/ArcherBot.h"
#endif
#ifdef ARROW_DEVELOPER_TOOLS
#include <utility>

#include "tools/inspector/AdInspector.h"
#include "tools/lab/Lab.h"
#endif

namespace app {

#ifdef ARROW_HAS_BOT

namespace {
// 60 frames x 60 seconds x 60 minutes = 216000 frames. RunBot takes it as a floor: a longer
// --minutes raises the limit, a shorter one does not lower it.
constexpr long kBotFrameLimit = 60L * 60 * 60;  // an hour of game time

// An empty or unknown name gives None, which RunBot takes as "play on and write a report" instead
// of a picture.
BotStop StopOf(const std::string& shot) {
    if (shot == "menu") return BotStop::Menu;
    if (shot == "records") return BotStop::Records;
    if (shot == "achievements") return BotStop::Achievements;
    if (shot == "aim") return BotStop::Aim;
    if (shot == "win") return BotStop::Win;
    if (shot == "miss") return BotStop::Miss;
    if (shot == "defeat") return BotStop::Defeat;
    return BotStop::None;
}
}  // namespace

// Ends in one of two ways: with a stop state it captures a screenshot there, without one it writes
// the report. The bare 0 and 1 it returns equal kExitOk and kExitFailed.
int RunBot(const Options& options, engine::Engine& engine, engine::RenderSystem& render,
           int levels) {
    ArcherBot::Config config;
    config.levels = levels;
    config.seed = options.seed.value_or(1);
    config.stop = StopOf(options.shot);
    config.stopLevel = options.shotLevel;
    config.skill = options.skill;
    config.patience = options.patience;
    config.minutes = options.minutes;
    ArcherBot bot(config);
    // With --minutes 90 this is about 90 * 60 * 60 + 600 = 324600 frames; the 600 leave the bot
    // ten seconds of game time to end by its own minutes before the loop cuts it off.
    const long limit =
        std::max(kBotFrameLimit, static_cast<long>(options.minutes * 60 / kHeadlessFrame) + 600);
    // Real time of each frame of play, for the figures that compare it with the browser's.
    std::vector<double> frameMs;
    for (long i = 0; i < limit && !bot.done() && !engine.quitRequested(); ++i) {
        // Taken before the bot's tick, so a frame's figure holds the bot's own work as well as the
        // engine's step.
        const auto start = std::chrono::steady_clock::now();
        bot.Tick();
        // A tick can finish the bot. Leaving before the step keeps the game in the state the bot
        // stopped at, which the screenshot below needs.
        if (bot.done()) break;
        engine.Step(kHeadlessFrame);
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // At least two samples, so that one is left once the first is dropped and the median index is
    // valid.
    if (frameMs.size() > 1) {
        // The first frame loads the scene; the rest is play.
        std::vector<double> sorted(frameMs.begin() + 1, frameMs.end());
        std::sort(sorted.begin(), sorted.end());
        char line[160];
        // With an even count this takes the upper of the two middle values: of 4 samples, the
        // third.
        std::snprintf(line, sizeof line,
                      "arrow: the bot played %zu frames, real time per frame: median %.2f ms",
                      sorted.size(), sorted[sorted.size() / 2]);
        engine::Log::Info(line);
    }
    if (config.stop != BotStop::None) {
        // Also the way out when the frame limit or a quit request ended the loop before the state
        // came.
        if (!bot.stoppedAtState()) {
            std::fprintf(stderr, "arrow: the bot did not reach the state '%s'\n",
                         options.shot.c_str());
            return 1;
        }
        // A page name alone is enough to open the inspector. It opens only after the bot has
        // stopped, and a frame passes before the picture is asked for.
        if (options.inspector || !options.inspectorPage.empty()) {
            OpenInspector(options.inspectorPage);
            engine.Step(kHeadlessFrame);
        }
        // The request has to come before the step that runs the frame to be captured; the outcome
        // is read only after that.
        render.RequestScreenshot(options.screenshot);
        engine.Step(kHeadlessFrame);
        return render.screenshotsOk() ? 0 : 1;
    }
    std::string report = bot.Report().dump(2);
    if (!options.report.empty()) {
        std::ofstream out(options.report);
        out << report << "\n";
        // One test after the write covers a file that could not be opened too, since writes to a
        // failed stream do nothing and leave it failed.
        if (!out) {
            std::fprintf(stderr, "arrow: could not write the report to %s\n",
                         options.report.string().c_str());
            return 1;
        }
    } else {
        // The flush in endl matters: without it the text could still sit in the buffer, and the
        // test below would miss a failed write.
        std::cout << report << std::endl;
        // A reader that went away (`| head`) took the report with it.
        if (!std::cout) {
            std::fprintf(stderr, "arrow: could not write the report to the standard output\n");
            return kExitFailed;
        }
    }
    // A person may give up or run out of time; only a game that stopped answering failed.
    if (config.skill) return bot.Report().value("stop", "") == "stuck" ? 1 : 0;
    // Reached only when no skill was given. The test above asks whether a skill is present, so
    // --skill 0 still counts as a person.
    return bot.succeeded() ? 0 : 1;
}

namespace {
// Lets a caller hold the bot through FrameBot without seeing ArcherBot's headers. It has no frame
// limit of its own, unlike RunBot, and its exit code follows RunBot's rule for a run without a
// skill.
class ArcherFrameBot final : public FrameBot {
  public:
    explicit ArcherFrameBot(ArcherBot::Config config) : bot_(config) {}
    void Tick() override { bot_.Tick(); }
    bool done() const override { return bot_.done(); }
    std::string Report() const override { return bot_.Report().dump(2); }
    int exitCode() const override { return bot_.succeeded() ? kExitOk : kExitFailed; }

  private:
    ArcherBot bot_;
};
}  // namespace

// Stop state, skill, patience and minutes keep the defaults of ArcherBot::Config.
std::unique_ptr<FrameBot> StartFrameBot(int levels, unsigned seed) {
    ArcherBot::Config config;
    config.levels = levels;
    config.seed = seed;
    return std::make_unique<ArcherFrameBot>(config);
}

#else

// Callers must test for null; the browser's Start logs a warning and lets the person play.
std::unique_ptr<FrameBot> StartFrameBot(int, unsigned) {
    return nullptr;
}

#endif  // ARROW_HAS_BOT

#ifdef ARROW_DEVELOPER_TOOLS

bool DevToolsBuilt() {
    return true;
}

// Nothing is left out of this build, so ParseOptions goes straight on to its other checks.
bool RefuseLeftOutTools(const Options&) {
    return false;
}

void InstallDevTools(engine::Engine& engine) {
    inspector::AdInspector::Install(engine);
}

// Does nothing when there is no current overlay. An empty or unknown name matches no entry below,
// so the overlay opens at the page it already had.
void OpenInspector(const std::string& page) {
    using inspector::AdInspector;
    AdInspector* overlay = AdInspector::current();
    if (!overlay) return;
    static const std::pair<const char*, AdInspector::Page> kPages[] = {
        {"overview", AdInspector::Page::Overview},
        {"banner", AdInspector::Page::Banner},
        {"banner2", AdInspector::Page::Banner2},
        {"interstitial", AdInspector::Page::Interstitial},
        {"rewarded", AdInspector::Page::Rewarded},
        {"analytics", AdInspector::Page::Analytics},
        {"selfads", AdInspector::Page::SelfAds}};
    for (const auto& [name, value] : kPages)
        if (page == name) overlay->SetPage(value);
    overlay->SetOpen(true);
}

// The fallback skill repeats the default that ParseOptions sets for a lab; keep the two equal.
int RunLab(const Options& options) {
    lab::LabOptions lab;
    lab.assetsDir = options.assetsDir;
    lab.out = options.out;
    lab.players = options.players;
    lab.jobs = options.jobs;
    lab.levels = options.levels;
    lab.seed = options.seed;
    lab.skill = options.skill.value_or(0.5F);
    lab.patience = options.patience;
    lab.minutes = options.minutes;
    lab.renderEveryFrame = options.renderEveryFrame;
    lab.scheduler = options.scheduler;
    lab.partition = options.partition;
    lab.tasks = options.tasks;
    // Only the fact of resuming is passed on: ParseOptions has already copied the --resume folder
    // into out.
    lab.resume = !options.resume.empty();
    return lab::RunLab(lab);
}

namespace {
// What outlives an engine in this process: the game's, the legacy layer's and the SDK's
// process-wide state, put back as a new process has it, so that the next player starts as a new
// install would.
void ResetProcessState() {
    // A new static in one of these layers needs its reset here, or the second player of a task
    // starts with what the first one left.
    GameMgr::ResetForTests();
    GameR::Reset();
    GameInterface::SetInterface(nullptr);
    WLTAds::ResetForTests();
    AdsWL::ResetForTests();
    VelSDK::SDKMgr::SetAdMgrProvider(nullptr);
    VelSDK::Config::SDKConfig::Reset();
    SdkGDPRConsentDialog::m_isGDPRApplicable.reset();
    VelSDK::Analytics::Analytics::EventList.clear();
    VelSDK::Analytics::Analytics::IsEnableAnalytics = true;
    platform::adnet::Sandbox::Reset();
}
}  // namespace

// Each player starts from a fresh Options, so of this process's command line only the verbosity
// reaches it. Its data folder and its report, bot.json, lie in the run's own folder.
int RunLabTask(const Options& options, const char* argv0) {
    return lab::RunLabTask(options.labTask, options.labRound, options.labTaskIndex,
                           [&](const lab::PlayerRun& run) {
                               Options player;
                               player.headless = true;
                               player.autoplay = true;
                               player.levels = run.levels;
                               player.seed = run.seed;
                               player.skill = run.skill;
                               player.patience = run.patience;
                               player.minutes = run.minutes;
                               player.dataDir = run.dataDir;
                               player.report = run.dataDir / "bot.json";
                               player.assetsDir = run.assetsDir;
                               player.renderEveryFrame = run.renderEveryFrame;
                               player.verbosity = options.verbosity;
                               // The code is kept while the state is reset: the reset must wait
                               // until Run is over, yet come before the next player starts.
                               const int code = Run(player, argv0);
                               ResetProcessState();
                               return code;
                           });
}

#else

// True for the build with the bot alone as well, although RefuseLeftOutTools there still turns
// down the lab and the inspector.
bool DevToolsBuilt() {
#ifdef ARROW_HAS_BOT
    return true;
#else
    return false;
#endif
}

// Only the first match in the chain is named: with --inspector and --autoplay both given and no
// bot built, the message speaks of --autoplay.
bool RefuseLeftOutTools(const Options& options) {
#ifdef ARROW_HAS_BOT
    const char* option = options.lab                      ? "--lab"
                         : options.inspector              ? "--inspector"
                         : !options.inspectorPage.empty() ? "--inspector-page"
                                                          : nullptr;
    if (!option) return false;
    std::fprintf(stderr,
                 "%s: this build has the bot alone, not the lab or the ad inspector; build with "
                 "-DARROW_DEVELOPER=ON\n",
                 option);
#else
    const char* option = options.lab                      ? "--lab"
                         : !options.resume.empty()        ? "--resume"
                         : !options.labTask.empty()       ? "--lab-task"
                         : options.autoplay               ? "--autoplay"
                         : !options.shot.empty()          ? "--shot"
                         : options.inspector              ? "--inspector"
                         : !options.inspectorPage.empty() ? "--inspector-page"
                                                          : nullptr;
    if (!option) return false;
    std::fprintf(stderr,
                 "%s: this build leaves the development tools out (the bot, the lab and the ad "
                 "inspector); build with -DARROW_DEVELOPER=ON\n",
                 option);
#endif
    return true;
}

// Empty, like OpenInspector below, so that callers need no #ifdef.
void InstallDevTools(engine::Engine&) {}

void OpenInspector(const std::string&) {}

#ifndef ARROW_HAS_BOT
// Run refuses a bot's run before it starts the engine (RefuseLeftOutTools, or the demo).
int RunBot(const Options&, engine::Engine&, engine::RenderSystem&, int) {
    return kExitUsage;
}
#endif

int RunLab(const Options& options) {
    // Called for its message; the result is the usage code either way. In the build with the bot
    // alone a --resume is reported as --lab, because ParseOptions sets lab for it.
    RefuseLeftOutTools(options);
    return kExitUsage;
}

int RunLabTask(const Options& options, const char*) {
    RefuseLeftOutTools(options);
    return kExitUsage;
}

#endif

}  // namespace app
