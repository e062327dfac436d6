#pragma once

// Registers the classes of the edit controls and pickers by name (the
// currency edits, number boxes, button edits and their pop-ups).
void RegisterPzXEditControlsClasses();
