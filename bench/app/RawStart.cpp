// The floor for the game's cold start: a plain SDL program that opens the same offscreen
// software renderer, loads the given pictures (the ones the game's first frame draws), makes a
// texture of each, draws each once at its own size and presents one frame, then exits. bench/run
// times it beside `arrow --headless --frames 1 --render-every-frame`.
//
//   raw_start WIDTH HEIGHT picture.png...
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: raw_start WIDTH HEIGHT picture...\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    // What the game's headless window does.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "raw_start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("raw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "raw_start: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<SDL_Texture*> textures;
    for (int i = 3; i < argc; ++i) {
        SDL_Surface* s = IMG_Load(argv[i]);
        if (!s) {
            std::fprintf(stderr, "raw_start: %s: %s\n", argv[i], IMG_GetError());
            continue;
        }
        textures.push_back(SDL_CreateTextureFromSurface(renderer, s));
        SDL_FreeSurface(s);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (SDL_Texture* t : textures) {
        SDL_Rect at{0, 0, 0, 0};
        SDL_QueryTexture(t, nullptr, nullptr, &at.w, &at.h);
        SDL_RenderCopy(renderer, t, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    std::printf("raw_start: %zu pictures\n", textures.size());
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
