// Component types of the UI for scene files: RectTransform (the "rect" of a node), Canvas,
// CanvasScaler, Image, Text, Button, Toggle, LinkRow.
#pragma once

namespace engine {

// Idempotent; the UI subsystem calls it when it starts.
void RegisterUITypes();

}  // namespace engine
