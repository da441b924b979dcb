/*
 * Registers the screen components one after another, mostly through their own Describe.
 */
#include "screens/ScreenTypes.h"

#include "engine/Fields.h"
#include "screens/Ani.h"
#include "screens/BBFull.h"
#include "screens/GameMenu.h"
#include "screens/GamePlay.h"
#include "screens/IconAni.h"
#include "screens/LoadingView.h"
#include "screens/MenuLayout.h"
#include "screens/MusicLoop.h"
#include "screens/PromoArea.h"
#include "screens/Rotate.h"
#include "screens/SceneryTheme.h"
#include "screens/SoundCue.h"
#include "screens/Touchwj.h"

void RegisterScreenTypes() {
    GameMenu::Describe();
    MenuLayout::Describe();
    PromoArea::Describe();
    GamePlay::Describe();
    Ani::Describe();
    IconAni::Describe();
    // Rotate declares no Describe, so it is registered here by name alone, without fields; its
    // `angle` is not described to scene files. Touchwj below is registered the same way.
    engine::Describe<Rotate>("Rotate");
    BBFull::Describe();
    LoadingView::Describe();
    engine::Describe<Touchwj>("Touchwj");
    SoundCue::Describe();
    MusicLoop::Describe();
    SceneryTheme::Describe();
}
