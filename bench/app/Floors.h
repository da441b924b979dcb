// The floors one recorded frame of the game is measured against, each drawn with SDL's own
// renderer (the one the engine draws with) and each checked to put the same pixels on the screen:
//   visible: only the draws that leave a pixel, opaque pictures copied unblended, pictures of
//            one colour (dims, panels) as fills, every picture scaled beforehand to its drawn
//            size (as the engine keeps them);
//   cached:  the same, with the draws that stay the same frame after frame, from the bottom up
//            (the static layers), drawn once into one opaque picture that is copied first;
//   copy:    one opaque full-screen copy of the finished frame.
// A competent programmer who wanted this frame on the screen would write one of these; none of
// them takes a choice of the engine's draw list on trust (a draw is kept only when leaving it out
// changes the frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/render/Painter.h"

namespace benchapp {

class Floors {
  public:
    using Record = engine::Painter::DrawRecord;

    // `frame` is the frame to reach, `earlier` the same screen's frames before it (recorded some
    // time apart): a draw belongs to the static layers while it and every draw under it are the
    // same in all of them. `shown` is what the engine showed for `frame` (RGBA rows), to check
    // that the recording is the whole frame. The renderer must outlive this object, and the
    // textures in the records must live until the constructor returns (it copies them).
    Floors(SDL_Renderer* renderer, const std::vector<Record>& frame,
           const std::vector<std::vector<Record>>& earlier, const std::vector<uint8_t>& shown);
    ~Floors();
    Floors(const Floors&) = delete;
    Floors& operator=(const Floors&) = delete;

    enum class Kind { Visible, Cached, Copy };
    // Draws and presents one frame of the floor.
    void Frame(Kind kind);

    // What was found, for the report.
    int recorded() const { return static_cast<int>(all_.size()); }
    int visible() const { return static_cast<int>(visible_.size()); }
    int staticDraws() const { return staticCount_; }
    int unblended() const { return unblended_; }
    int fills() const { return fills_; }
    // Share of pixels (0..1) that differ by more than kTolerance in a channel from the replayed
    // recording: the engine's own frame, and each floor. All should be 0.
    double engineMismatch() const { return engineMismatch_; }
    double mismatch(Kind kind) const { return mismatch_[static_cast<int>(kind)]; }
    static constexpr int kTolerance = 2;

  private:
    struct Draw {
        Record::Kind kind = Record::Kind::Clear;
        SDL_Texture* texture = nullptr;  // owned by this object
        SDL_Rect source{};
        SDL_FRect screen{};
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{};
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        SDL_Rect bounds{};  // the pixels it may touch
        int index = 0;      // in the recording
    };
    Draw Make(const Record& r);
    SDL_Texture* Own(SDL_Texture* original, const SDL_Rect& source, int width, int height);
    void Put(const Draw& d);
    void Paint(Kind kind);  // one frame of a floor, not presented
    void Replay(const std::vector<Draw>& draws, const SDL_Rect* clip);
    std::vector<uint8_t> Read(const SDL_Rect& area);
    bool Same(const std::vector<Draw>& draws, const SDL_Rect& area, int tolerance);
    double Mismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const;
    void FindVisible();
    void Simplify();
    // Over black and over white, alone: opaque when both agree on every pixel of a filled box;
    // one colour when, besides, all its pixels agree (then `fill` has that colour).
    void Probe(const Draw& d, bool& opaque, bool& uniform, SDL_Color& fill);

    SDL_Renderer* renderer_;
    int width_ = 0, height_ = 0;
    std::vector<SDL_Texture*> owned_;
    std::vector<Draw> all_;            // the recording, replayed as the engine draws it
    std::vector<Draw> visible_;        // the draws that leave a pixel, in their cheapest form
    std::vector<Draw> dynamic_;        // visible draws above the static layers
    std::vector<uint8_t> reference_;   // the recording replayed, whole screen
    SDL_Texture* cache_ = nullptr;     // the static layers
    SDL_Texture* finished_ = nullptr;  // the whole frame
    int staticCount_ = 0;              // recorded draws in the static layers
    int unblended_ = 0, fills_ = 0;
    double engineMismatch_ = 0;
    double mismatch_[3] = {0, 0, 0};
};

}  // namespace benchapp
