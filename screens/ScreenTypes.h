// Describes the screens' component types for scene files (idempotent).
#pragma once

void RegisterScreenTypes();
