#pragma once

// Start-up and shut-down of the base library: the null translation tool and
// the node data types. Called explicitly by the program and the test main.
void RegisterZoppoSourceQelClasses();
void UnregisterZoppoSourceQelClasses();
