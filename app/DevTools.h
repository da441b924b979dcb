// The development tools as the program sees them: the bot, the balance lab and the ad inspector
// (tools/). A developer build (ARROW_DEVELOPER, the tree's default) links them; the player's build
// leaves them out, and then the options that need them are refused here.
#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
class RenderSystem;
}  // namespace engine

namespace app {

struct Options;

// One headless frame of the simulated clock.
inline constexpr double kHeadlessFrame = 1.0 / 60.0;

// Whether this build has the development tools.
bool DevToolsBuilt();
// With the tools left out: a usage error on stderr for the first option that needs them, and
// true; false when none is asked for (or the tools are built).
bool RefuseLeftOutTools(const Options& options);

// Puts the tools that live in the engine into it (the ad inspector overlay, closed; F2).
void InstallDevTools(engine::Engine& engine);
// Opens the ad inspector at `page` (overview, banner, ... selfads; empty: the last one).
void OpenInspector(const std::string& page);
// The bot plays headless: the autoplay run, the demo, and the screenshots of game states.
int RunBot(const Options& options, engine::Engine& engine, engine::RenderSystem& render,
           int levels);
// `arrow --lab` (and --resume).
int RunLab(const Options& options);
// `arrow --lab-task DIR`: one task of a lab, its players played one after another in this process.
int RunLabTask(const Options& options, const char* argv0);

// The bot for a frame loop the caller owns (the browser's animation frames): Tick it once before
// each frame until it is done.
class FrameBot {
  public:
    virtual ~FrameBot() = default;
    virtual void Tick() = 0;
    virtual bool done() const = 0;
    // Once done: the report as `--report` writes it, and the exit code of the same run.
    virtual std::string Report() const = 0;
    virtual int exitCode() const = 0;
};
// A bot that plays `levels` levels from the first with `seed`; null when the build leaves it out.
std::unique_ptr<FrameBot> StartFrameBot(int levels, unsigned seed);

}  // namespace app
