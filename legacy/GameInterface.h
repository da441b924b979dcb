// The host's hook for granting coins. The base class grants nothing; the installed instance is
// process-wide and owned here.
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

// Grants a free continue: removes the arrow stuck in the person and gives a fresh one.
class GameInterfaceImp : public GameInterface {
  public:
    void AddCoins(int coins) override;
};
