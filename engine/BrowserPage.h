// The page that the browser build runs in, as the engine's browser back-ends reach it: the page's
// address, new tabs, the share sheet and the clipboard, values the page's scripts can read, and a
// message shown over the game. Browser build only (BrowserPage.cpp); main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class BrowserPage {
  public:
    // The decoded value of `name` in the page address's query, or nullopt.
    static std::optional<std::string> QueryParameter(std::string_view name);
    // Opens an http(s) address in a new tab (without a way back to this page); false when the
    // browser refused (a pop-up blocker).
    static bool OpenTab(const std::string& url);
    // The system share sheet with `title` and `text`, when the browser has one (it answers
    // later, by itself); false when it has none.
    static bool Share(const std::string& title, const std::string& text);
    // Puts `text` on the clipboard; false when the browser refused it.
    static bool CopyText(const std::string& text);
    // window[name] = the JSON value `json` (a number, a string, an object...), for the page's
    // scripts and tests.
    static void SetValue(const std::string& name, const std::string& json);
    // Shows `text` over the game in the page's message element ("" hides it).
    static void ShowMessage(const std::string& text);
    // Milliseconds since the page's navigation started.
    static double Now();

    // Tells `onVisibility(hidden)` when the page is hidden or shown again (its sound is suspended
    // and resumed with it), and `onBack()` for the browser's back gesture (the page keeps one
    // history entry of its own to catch it). Sound starts on the first press or key, as browsers
    // require. Later calls replace the callbacks.
    static void Watch(std::function<void(bool hidden)> onVisibility, std::function<void()> onBack);
    // Asks for the lock `name` (Web Locks: one holder per origin) and holds it for the page's
    // life; `done(true)` once held, `done(false)` at once when another page holds it. Without the
    // Web Locks API (old browsers) `done(true)`: there is nothing to hold.
    static void HoldLock(const std::string& name, std::function<void(bool held)> done);
    // A person's pointer on the game's canvas, as DOM mouse events at the canvas-pixel point
    // (`x`, `y`): it moves there, then presses (`kind` 0) or releases (1) `button`, or only
    // moves (2).
    static void DispatchPointer(int kind, float x, float y, int button);
};

}  // namespace engine
