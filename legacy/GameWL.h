// One promoted game of the cross-promotion catalogue: a small button (adtype 0) or a full-screen
// picture (adtype 1), the states it shows in, and its picture once loaded.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"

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
};
