// Describes the game core's component types for scene files (idempotent).
#pragma once

void RegisterGameTypes();
