#pragma once

// The workbench's own icon artwork: plain one-colour glyphs for the names
// its actions, side bar and pages use, and the language flags. Registered
// once; image lists made before the call draw them after their next
// resize.
void RegisterWorkbenchIcons();
