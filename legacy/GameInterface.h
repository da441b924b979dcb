// The host's hook for granting coins. The base class grants nothing; the game implements it
// (GameInterfaceImp, in game/). The installed instance is process-wide and owned here.
#pragma once

#include <memory>

class GameInterface {
  public:
    virtual ~GameInterface() = default;
    virtual void AddCoins(int coins);

    // The installed instance; null until SetInterface.
    static GameInterface* gameInterface() { return gameInterface_.get(); }
    // Installs `instance` (taking ownership); null uninstalls.
    static void SetInterface(std::unique_ptr<GameInterface> instance);

  private:
    static std::unique_ptr<GameInterface> gameInterface_;
};
