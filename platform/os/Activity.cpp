/*
 * Carries out view and share intents with what the machine offers: its URL opener, the browser's
 * share sheet or the clipboard. StartActivity picks View or Send by the intent's action,
 * unwrapping a chooser first. What cannot be handled ends in ActivityNotFoundException, so callers
 * must be ready to catch it.
 */
#include "platform/os/Activity.h"

#include <stdexcept>

#include "engine/BrowserPage.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/os/PlayStore.h"

namespace platform {

namespace {

[[noreturn]] void NotFound(const Intent& intent) {
    throw ActivityNotFoundException("No Activity found to handle " + intent.ToString());
}

}  // namespace

Activity& Activity::Instance() {
    static Activity activity;
    return activity;
}

void Activity::StartActivity(const Intent& intent) {
    if (intent.action() == Intent::ACTION_VIEW) {
        View(intent);
    } else if (intent.action() == Intent::ACTION_SEND) {
        // A plain send has no chooser title; Send then logs under "Share".
        Send(intent, "");
    } else if (intent.action() == Intent::kActionChooser && intent.target() &&
               intent.target()->action() == Intent::ACTION_SEND) {
        Send(*intent.target(), intent.GetStringExtra(Intent::kExtraTitle).value_or(""));
    } else {
        NotFound(intent);
    }
}

void Activity::View(const Intent& intent) {
    // No app of this machine can be named: there is no store app (or any other) to hand to.
    if (!intent.package().empty()) NotFound(intent);
    const Uri& data = intent.data();
    std::string url;
    if (data.scheme() == "http" || data.scheme() == "https") {
        url = data.ToString();
    } else if (data.scheme() == "market" && data.authority() == "details") {
        auto id = data.GetQueryParameter("id");
        if (!id) NotFound(intent);
        url = PlayStore::WebPageUrl(*id);  // throws for a malformed package
    } else {
        NotFound(intent);
    }
    // A refused open is reported like an unknown intent, so returning normally means OpenURL
    // accepted the address.
    if (!engine::Engine::current().app().OpenURL(url)) NotFound(intent);
}

void Activity::Send(const Intent& send, const std::string& title) {
    // Only plain text can be shared; a missing EXTRA_TEXT becomes an empty string and is still
    // shared.
    if (send.type() != "text/plain") NotFound(send);
    std::string text = send.GetStringExtra(Intent::EXTRA_TEXT).value_or("");
    engine::Log::Info((title.empty() ? std::string("Share") : title) + ": " + text);
#ifdef __EMSCRIPTEN__
    // The browser's share sheet where it has one (phones); the clipboard otherwise.
    engine::Application& app = engine::Engine::current().app();
    if (engine::BrowserPage::Share(send.GetStringExtra(Intent::EXTRA_SUBJECT).value_or(""), text)) {
        app.NoteShareSheet();
        engine::Log::Info("Share: the browser's share sheet is open");
        return;
    }
#endif
    if (!engine::Engine::current().app().SetClipboardText(text))
        throw ActivityNotFoundException("No clipboard to share to on this desktop");
    engine::Log::Info("Share: the text is on the clipboard");
}

}  // namespace platform
