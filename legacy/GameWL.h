// One promoted game of the cross-promotion catalogue: a small button (adtype 0) or a full-screen
// picture (adtype 1), the states it shows in, and its picture once loaded.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/PictureCache.h"
#include "engine/render/Texture.h"

// Where an entry's picture stands; kept by the display's picture loader (PromoPictures).
struct GameWLPicture {
    enum class State {
        Unknown,   // not asked for since the entry was made or its file changed
        Wanted,    // to be decoded, when the loader comes to it
        Loaded,    // `texture` holds it
        Failed,    // the file is missing or no picture (logged)
        TooLarge,  // a button larger than the screen: never drawn, so never decoded
        OverCap,   // the layer's picture memory is used up: the placeholder stands in
    };
    State state = State::Unknown;
    int sourceWidth = 0, sourceHeight = 0;             // the picture in its file, once read
    bool opaque = false;                               // Loaded: no pixel lets what is below show
    std::optional<engine::PictureCache::Stamp> stamp;  // the file as it was read
};

struct GameWL {
    int adtype = 0;  // 0 button, 1 full-screen; other values are not drawn
    std::string name;
    std::string package;   // store package of the promoted game, or a web address ("http...")
    std::string img;       // address of the picture
    std::string filename;  // name of the cached picture in the data folder
    bool bMenuShow = true;
    bool bStoreShow = false;
    bool bPlayShow = true;
    bool bExitShow = false;
    int showinterval = 180;  // seconds between two showings of a full-screen promotion
    int showcount = 2;       // most showings of a full-screen promotion per run
    int hasShowCount = 0;
    std::shared_ptr<engine::Texture> texture;  // null until loaded from the cached file
    GameWLPicture picture;
};
