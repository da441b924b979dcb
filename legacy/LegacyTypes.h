// Describes the bridge's component types for scene files (idempotent).
#pragma once

void RegisterLegacyTypes();
