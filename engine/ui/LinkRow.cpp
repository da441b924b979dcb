/*
 * Shows a text label and opens the row's address on a click, finding the label among its children
 * when none was set.
 */
#include "engine/ui/LinkRow.h"

#include "engine/Engine.h"
#include "engine/Fields.h"

namespace engine {

void LinkRow::Awake() {
    if (!label_) label_ = gameObject().GetComponentInChildren<Text>(true);
}

std::string LinkRow::text() const {
    Text* t = label_.get();
    return t ? t->text() : std::string();
}

void LinkRow::SetText(std::string text) {
    // Looked up again here because the text may be set before Awake has run.
    if (!label_) label_ = gameObject().GetComponentInChildren<Text>(true);
    if (Text* t = label_.get()) t->SetText(std::move(text));
}

void LinkRow::OnPointerClick(PointerEventData&) {
    // A row without an address ignores clicks.
    if (url_.empty()) return;
    Engine::current().app().OpenURL(url_);
}

void LinkRow::Describe() {
    engine::Describe<LinkRow>("LinkRow")
        .Field("label", &LinkRow::label_)
        .Field("url", &LinkRow::url_);
}

}  // namespace engine
