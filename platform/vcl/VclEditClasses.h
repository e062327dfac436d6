#pragma once

// Registers the number box, the calendar view and the data-aware edits by name.
void RegisterPlatformVclEditClasses();
