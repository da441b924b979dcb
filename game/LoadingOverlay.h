// The loading overlay the game state shows before the play scene loads. The game owns this
// interface; the screens' overlay implements it and registers itself as `Instance` when it is
// created, so the game shows it without knowing the screen.
#pragma once

#include "engine/Object.h"

class LoadingOverlay {
  public:
    // The live overlay (a weak handle: absent once its object is destroyed).
    static inline engine::Ref<LoadingOverlay> Instance;

    virtual void Show() = 0;

  protected:
    ~LoadingOverlay() = default;
};
