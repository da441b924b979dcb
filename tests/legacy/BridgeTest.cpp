// [Legacy][GameManager][WLTCheck][LoadLevelUnDestroyWLT] the game-state bridge and its checks.
#include <memory>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/BowAndArrow.h"
#include "game/GameInterfaceImp.h"
#include "game/GameMgr.h"
#include "legacy/GameInterface.h"
#include "legacy/GameManager.h"
#include "legacy/GameR.h"
#include "legacy/LoadLevelUnDestroyWLT.h"
#include "legacy/WLTCheck.h"
#include "screens/GamePlay.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;

TEST(GameStateBridge, EachCallRecordsItsStateAndLogsItsLine) {
    GameTestWorld w;
    struct Case {
        void (*call)();
        GameStateWLT state;
        const char* line;
    };
    // The second GameOver is there on purpose. ExitMenu and GameStart both lead to MENU, so the
    // state is moved away in between and the last row proves that GameStart sets it.
    const Case cases[] = {
        {&GameManager::LoadGame, GameStateWLT::GAMEPLAY, "WLT++LoadGame"},
        {&GameManager::GamePause, GameStateWLT::PAUSE, "WLT++GamePause"},
        {&GameManager::GameOver, GameStateWLT::GAMEOVER, "WLT++GameOver"},
        {&GameManager::ExitGame, GameStateWLT::EXIT, "WLT++ExitGame"},
        {&GameManager::ExitMenu, GameStateWLT::MENU, "WLT++ExitMenu"},
        {&GameManager::GameOver, GameStateWLT::GAMEOVER, "WLT++GameOver"},
        {&GameManager::GameStart, GameStateWLT::MENU, "WLT++GameStart"},
    };
    for (const Case& c : cases) {
        // A new capture per case keeps the count at 1 even for GameOver, which runs twice.
        engine::LogCapture log;
        c.call();
        EXPECT_EQ(GameR::gameState, c.state) << c.line;
        EXPECT_EQ(log.Count(engine::LogLevel::Info, c.line), 1u);
    }
    GameManager::SetGameState(GameStateWLT::NONE);
    EXPECT_EQ(GameR::gameState, GameStateWLT::NONE);
    GameManager::SetPackage("com.example.other");
    EXPECT_EQ(GameR::packageName, "com.example.other");
}

TEST(GameStateBridge, WLTCheckNamesWhatTheLaunchDidNotSetUp) {
    GameTestWorld w;
    engine::LogCapture log;
    // In a bare world nothing has set the package name or the interface, so the check reports both
    // within its first frame.
    engine::GameObject::Create("Check").AddComponent<WLTCheck>();
    w.Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Package Name Not Set"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "GameInterface Not Set"), 1u);

    // The menu scene's launch sets both up before its own check runs.
    log.Clear();
    w.LoadScene(0);
    w.Frames(1);
    EXPECT_EQ(GameR::packageName, "com.tallowby.arrow.tw");
    // Both error texts end in these words, so one search covers the two.
    EXPECT_FALSE(log.Contains("Not Set"));
}

TEST(GameStateBridge, ReloadingTheMenuKeepsExactlyOneKeptObject) {
    GameTestWorld w;
    w.LoadScene(0);
    engine::GameObject* kept = LoadLevelUnDestroyWLT::Instance.get();
    ASSERT_NE(kept, nullptr);
    // Each reload brings the scene's own copy of the keeper. The copy has to go and the first one
    // has to stay, so the count remains 1 and the pointer is the one taken before the reloads. The
    // two frames let the load and the removal finish.
    for (int k = 0; k < 2; ++k) {
        w.engine().LoadScene(0);
        w.Frames(2);
        EXPECT_EQ(w.engine().FindObjectsOfType<LoadLevelUnDestroyWLT>().size(), 1u);
        EXPECT_EQ(LoadLevelUnDestroyWLT::Instance.get(), kept);
    }
}

TEST(GameStateBridge, TheHostsCoinGrantRemovesTheStuckArrowAndContinues) {
    GameTestWorld w;
    w.LoadScene(1);
    GameMgr& mgr = *GameMgr::Instance();
    engine::Ref<engine::GameObject> stuck(BowAndArrow::Instance->arrow.get());
    mgr.arrow = stuck;
    mgr.Defeated();
    w.Advance(0.3);
    GameInterface::SetInterface(std::make_unique<GameInterfaceImp>());
    GameInterface::gameInterface()->AddCoins(1);
    w.Frames(1);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(mgr.arrow, nullptr);
    EXPECT_FALSE(mgr.gamePlay.As<GamePlay>()->image("imgDefeated").gameObject().activeSelf());
    EXPECT_TRUE(BowAndArrow::Instance->arrow);
}

}  // namespace
