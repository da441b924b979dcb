/*
 * Gathers a screen's widgets by name prefix into three dictionaries and routes button clicks to
 * HandButton, which derived screens override. The accessors at the end read those dictionaries.
 */
#include "screens/View.h"

#include <stdexcept>

#include "engine/Log.h"

namespace {

template <class W>
void Collect(engine::GameObject& root, const char* prefix,
             std::unordered_map<std::string, engine::Ref<W>>& dict, const auto& wire) {
    for (W* widget : root.GetComponentsInChildren<W>(true)) {
        const std::string& name = widget->gameObject().name();
        // Matches at the start of the name only: "btnPlay" passes for "btn", "mybtn" does not.
        if (name.rfind(prefix, 0) != 0) continue;
        // A duplicate keeps the first widget in the dictionary; the later one is still wired.
        if (dict.contains(name)) engine::Log::Error(" Button has key" + name);
        wire(*widget);
        // emplace leaves an existing entry untouched, which is what keeps the first widget.
        dict.emplace(name, widget);
    }
}

template <class W>
W& Lookup(const std::unordered_map<std::string, engine::Ref<W>>& dict, const std::string& name) {
    auto it = dict.find(name);
    // An entry whose widget has since been destroyed is treated like a missing name.
    if (it == dict.end() || !it->second) throw std::out_of_range("no widget named " + name);
    return *it->second;
}

}  // namespace

void View::HandButton(engine::GameObject& go) {
    (void)go;
}

void View::Awake() {
    InitButton();
    InitImage();
    InitText();
    // Runs last so that overrides find the dictionaries filled.
    ViewAwake();
}

void View::InitButton() {
    engine::Ref<View> self(this);
    Collect(gameObject(), "btn", ButtonDict, [self](engine::Button& b) {
        engine::Ref<engine::GameObject> go(&b.gameObject());
        // Both the view and the button object are held as Refs and checked, since either may be
        // gone when a click arrives.
        b.onClick.AddListener([self, go] {
            if (self && go) self->HandButton(*go);
        });
    });
}

void View::InitImage() {
    Collect(gameObject(), "img", ImageDict, [](engine::Image&) {});
}

void View::InitText() {
    Collect(gameObject(), "txt", TextDict, [](engine::Text&) {});
}

engine::Button& View::button(const std::string& name) const {
    return Lookup(ButtonDict, name);
}

engine::Image& View::image(const std::string& name) const {
    return Lookup(ImageDict, name);
}

engine::Text& View::text(const std::string& name) const {
    return Lookup(TextDict, name);
}
