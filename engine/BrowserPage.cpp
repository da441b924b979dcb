/*
 * Connects the engine to the web page it runs in, with small scripts for the browser's side and
 * thin C++ wrappers that pass them C strings. Calls go out through the wrappers; answers and page
 * events come back through the exported C functions at the end, which look up the callbacks in one
 * shared Watchers object. Callbacks are therefore stored before the script that may call them is
 * started. Several browser requests finish later than the call that made them, so their result
 * tells only that the request was made.
 */
#include "engine/BrowserPage.h"

#include <cstdlib>
#include <utility>

#include <emscripten.h>

namespace engine {

namespace {

// clang-format off
EM_JS(char*, ArrowQueryParameter, (const char* name), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    var size = lengthBytesUTF8(v) + 1;
    var p = _arrow_engine_alloc(size);
    if (p) stringToUTF8(v, p, size);
    return p;
});

// The new tab gets no handle back to the game's page and no referrer.
EM_JS(int, ArrowOpenTab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    // With "noopener" a browser returns null even when the tab opened; only a throw is a refusal.
    return 1;
});

// Returns 1 once the share sheet has been asked for; what the person does with it comes later and
// is not reported back. Browsers grant this only shortly after a press or key.
EM_JS(int, ArrowShare, (const char* title, const char* text), {
    if (!navigator.share) return 0;
    var data = {title: UTF8ToString(title), text: UTF8ToString(text)};
    if (navigator.canShare && !navigator.canShare(data)) return 0;
    navigator.share(data).catch(function(e) {
        // AbortError means that the person closed the sheet, which is not worth a warning.
        if (e && e.name !== "AbortError") console.warn("Share: " + e);
    });
    return 1;
});

// Tries the old copy command first, since it answers at once and the result can be returned. It
// copies the selection, hence the invisible text area, which is removed again whether or not the
// command worked. The clipboard interface is the second choice.
EM_JS(int, ArrowCopyText, (const char* text), {
    var t = UTF8ToString(text);
    var area = document.createElement("textarea");
    area.value = t;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    var ok = false;
    try { ok = document.execCommand("copy"); } catch (e) { ok = false; }
    document.body.removeChild(area);
    if (ok) return 1;
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(t).catch(function(e) { console.warn("Clipboard: " + e); });
        // Counts as copied before the browser has answered; a later refusal reaches only the
        // console.
        return 1;
    }
    return 0;
});

// The text must be valid JSON, so a string needs its own quotes. When parsing fails, the
// assignment does not happen and an earlier value stays.
EM_JS(void, ArrowSetValue, (const char* name, const char* json), {
    try { window[UTF8ToString(name)] = JSON.parse(UTF8ToString(json)); }
    catch (e) { console.error("arrow: bad value for " + UTF8ToString(name) + ": " + e); }
});

// One element is reused for all messages, and an empty text hides it. The display style is
// switched along with hidden, because the inline "flex" would otherwise win over the hidden
// attribute. textContent shows markup as plain characters.
EM_JS(void, ArrowShowMessage, (const char* text), {
    var t = UTF8ToString(text);
    var el = document.getElementById("arrow-message");
    if (!el) {
        el = document.createElement("div");
        el.id = "arrow-message";
        el.setAttribute("role", "alert");
        el.style.cssText = "position:fixed;inset:0;display:flex;align-items:center;" +
            "justify-content:center;padding:2em;text-align:center;font:bold 1.4em sans-serif;" +
            "color:#fff;background:rgba(20,30,50,0.92);z-index:10";
        document.body.appendChild(el);
    }
    el.textContent = t;
    el.hidden = t.length == 0;
    el.style.display = t.length == 0 ? "none" : "flex";
});
EM_JS(void, ArrowWatchPage, (), {
    // One history entry of the page's own, made at the first press (browsers skip entries
    // made without one): the back gesture leaves it, and it is put back.
    var armed = false;
    var armBack = function() {
        if (armed) return;
        armed = true;
        history.pushState({arrow: 1}, "");
    };
    var resumeSound = function() {
        // Runs inside the press handler, which is what gives the history entry its user gesture.
        armBack();
        // SDL keeps its audio context here. Browsers may start it suspended until the person has
        // pressed something, so each press tries to resume it.
        var sdl = Module["SDL2"];
        if (document.visibilityState !== "hidden" && sdl && sdl.audioContext &&
            sdl.audioContext.state === "suspended")
            sdl.audioContext.resume();
    };
    ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"].forEach(function(type) {
        // Listens in the capture phase, so a handler on the canvas that stops the event does not
        // keep it from arriving here.
        document.addEventListener(type, resumeSound, true);
    });
    document.addEventListener("visibilitychange", function() {
        var hidden = document.visibilityState === "hidden";
        var sdl = Module["SDL2"];
        if (sdl && sdl.audioContext) {
            if (hidden && sdl.audioContext.state === "running") sdl.audioContext.suspend();
            if (!hidden) resumeSound();
        }
        _arrow_page_visibility(hidden ? 1 : 0);
    });
    window.addEventListener("popstate", function() {
        // Before the entry exists, a popstate has nothing to do with the back gesture caught here.
        if (!armed) return;
        // Put back before the engine is told, so the next back gesture is caught as well.
        history.pushState({arrow: 1}, "");
        _arrow_page_back();
    });
});

// Asks for a lock shared by the pages of one origin. With ifAvailable the browser answers at once
// with null when another page holds it, instead of waiting. The engine hears 0 only in that case;
// a browser without locks, or a failed request, counts as held so that the game can still run.
EM_JS(void, ArrowHoldLock, (const char* name), {
    if (!navigator.locks || !navigator.locks.request) { _arrow_page_lock(1); return; }
    navigator.locks.request(UTF8ToString(name), {ifAvailable: true}, function(lock) {
        if (!lock) { _arrow_page_lock(0); return; }
        _arrow_page_lock(1);
        // Held until the page goes away.
        return new Promise(function() {});
    }).catch(function(e) { console.warn("arrow: no lock: " + e); _arrow_page_lock(1); });
});

// Kind 0 is a press, 1 a release, and any other value only a move. The move is sent first in each
// case, so the pointer is in place before the button changes. On a canvas 1280 pixels wide and
// shown 640 wide, x = 320 lands 160 CSS pixels from its left edge.
EM_JS(void, ArrowDispatchPointer, (int kind, float x, float y, int button), {
    var canvas = Module["canvas"] || document.getElementById("canvas");
    if (!canvas) return;
    var rect = canvas.getBoundingClientRect();
    // Canvas pixels to the page's CSS pixels.
    var cx = rect.left + x * rect.width / Math.max(1, canvas.width);
    var cy = rect.top + y * rect.height / Math.max(1, canvas.height);
    var init = {bubbles: true, cancelable: true, view: window, clientX: cx, clientY: cy,
                screenX: cx, screenY: cy, button: button, buttons: kind == 0 ? 1 << button : 0};
    canvas.dispatchEvent(new MouseEvent("mousemove", init));
    if (kind == 0) canvas.dispatchEvent(new MouseEvent("mousedown", init));
    if (kind == 1) canvas.dispatchEvent(new MouseEvent("mouseup", init));
});
// clang-format on

struct Watchers {
    std::function<void(bool)> onVisibility;
    std::function<void()> onBack;
    // Used for one answer: arrow_page_lock takes it out before calling it.
    std::function<void(bool)> onLock;
    // Set once the page's listeners are installed; nothing removes them.
    bool watching = false;
};

Watchers& TheWatchers() {
    static Watchers w;
    return w;
}

}  // namespace

// A parameter that is present but empty gives an empty string, and only a missing one, or a failed
// allocation, gives nullopt. The script's buffer comes from arrow_engine_alloc, so it is freed
// here after the copy.
std::optional<std::string> BrowserPage::QueryParameter(std::string_view name) {
    std::string n(name);
    char* raw = ArrowQueryParameter(n.c_str());
    if (!raw) return std::nullopt;
    std::string value(raw);
    std::free(raw);
    return value;
}

bool BrowserPage::OpenTab(const std::string& url) {
    return ArrowOpenTab(url.c_str()) != 0;
}

bool BrowserPage::Share(const std::string& title, const std::string& text) {
    return ArrowShare(title.c_str(), text.c_str()) != 0;
}

bool BrowserPage::CopyText(const std::string& text) {
    return ArrowCopyText(text.c_str()) != 0;
}

void BrowserPage::SetValue(const std::string& name, const std::string& json) {
    ArrowSetValue(name.c_str(), json.c_str());
}

void BrowserPage::ShowMessage(const std::string& text) {
    ArrowShowMessage(text.c_str());
}

// Milliseconds with a fraction, meant for measuring spans and not as a calendar date.
double BrowserPage::Now() {
    return emscripten_get_now();
}

void BrowserPage::Watch(std::function<void(bool)> onVisibility, std::function<void()> onBack) {
    Watchers& w = TheWatchers();
    w.onVisibility = std::move(onVisibility);
    w.onBack = std::move(onBack);
    // A second call only replaces the callbacks. Installing the listeners again would report each
    // back gesture twice.
    if (w.watching) return;
    w.watching = true;
    ArrowWatchPage();
}

void BrowserPage::HoldLock(const std::string& name, std::function<void(bool)> done) {
    // Stored first, because without lock support the script answers before ArrowHoldLock returns.
    TheWatchers().onLock = std::move(done);
    ArrowHoldLock(name.c_str());
}

void BrowserPage::DispatchPointer(int kind, float x, float y, int button) {
    ArrowDispatchPointer(kind, x, y, button);
}

}  // namespace engine

// The buffers the page's scripts hand to the engine; the engine frees them with free().
extern "C" {

// Called only from the scripts, under the name with a leading underscore, so it must be kept alive
// or the linker would drop it. A size of zero or less gives null, as does a failed malloc.
EMSCRIPTEN_KEEPALIVE void* arrow_engine_alloc(int size) {
    return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void arrow_page_visibility(int hidden) {
    if (auto& fn = engine::TheWatchers().onVisibility) fn(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void arrow_page_back() {
    if (auto& fn = engine::TheWatchers().onBack) fn();
}

EMSCRIPTEN_KEEPALIVE void arrow_page_lock(int held) {
    // Moved out before the call, so that the callback may call HoldLock again without its new
    // function being lost.
    if (auto fn = std::move(engine::TheWatchers().onLock)) fn(held != 0);
}

}  // extern "C"
