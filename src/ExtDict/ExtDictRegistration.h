#pragma once

// Registers the external dictionary's classes; called once at start-up
// after the libraries it builds on.
void RegisterSrcExtDictClasses();
// The persistence framework's part alone (again after a restart of it).
void RegisterExtDictPersistentClasses();
