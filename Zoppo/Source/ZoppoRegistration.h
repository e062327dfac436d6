#pragma once

// Start-up and shut-down of the web framework's classes (after the base
// library's). Called explicitly by the program and the test main.
void RegisterZoppoSourceClasses();
void UnregisterZoppoSourceClasses();
