/*
 * Makes the UI component types known by calling each one's static Describe in turn; nothing is
 * recorded here, so calling it twice is harmless only while every Describe tolerates a repeat.
 */
#include "engine/ui/UITypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterUITypes() {
    RectTransform::Describe();
    Canvas::Describe();
    CanvasScaler::Describe();
    Image::Describe();
    Text::Describe();
    Button::Describe();
    Toggle::Describe();
    LinkRow::Describe();
    ModalPanel::Describe();
}

}  // namespace engine
