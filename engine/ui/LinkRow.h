// A row of text that opens its address in the browser when clicked (Application::OpenURL: http
// and https only). The label is the Text on the row or below it unless set.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace engine {

class LinkRow : public Behaviour, public IPointerClickHandler {
  public:
    // Text shown (empty without a label).
    std::string text() const;
    void SetText(std::string text);
    const std::string& url() const { return url_; }
    void SetUrl(std::string url) { url_ = std::move(url); }
    Text* label() const { return label_.get(); }
    void SetLabel(Text* t) { label_ = t; }

    void Awake() override;
    void OnPointerClick(PointerEventData& e) override;

    static void Describe();

  private:
    Ref<Text> label_;
    std::string url_;
};

}  // namespace engine
