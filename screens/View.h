// Base of the game's screens: finds its buttons, images and text labels by object-name prefix
// ("btn", "img", "txt", case-sensitive) in its whole hierarchy, inactive parts included, when it
// is created, and routes every button's clicks to HandButton with the button's object. Screens
// address widgets by name and switch on the clicked name.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class View : public engine::Behaviour {
  public:
    std::unordered_map<std::string, engine::Ref<engine::Button>> ButtonDict;
    std::unordered_map<std::string, engine::Ref<engine::Text>> TextDict;
    std::unordered_map<std::string, engine::Ref<engine::Image>> ImageDict;

    virtual void HandButton(engine::GameObject& go);
    // The subclass's creation step, after the dictionaries are filled; overrides call the base.
    virtual void ViewAwake() {}

    void Awake() override;
    void InitButton();
    void InitImage();
    void InitText();

    // Widget by name; throws std::out_of_range when the screen's layout lacks it (a scene fault,
    // logged by the engine around the calling callback).
    engine::Button& button(const std::string& name) const;
    engine::Image& image(const std::string& name) const;
    engine::Text& text(const std::string& name) const;
};
