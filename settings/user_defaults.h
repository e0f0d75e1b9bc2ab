#pragma once
// The single entry point to the settings: the shared defaults store, with the registered
// defaults (the "UserDefaults" property-list resource) under the user's values, and the
// settings older builds left behind migrated once per process.

#include "platform/core/defaults_store.h"

class CNUserDefaults : public platform::UserDefaults {
  public:
    // The shared store. The first call registers the defaults and runs the migration; later
    // calls return the same object at once. Main thread.
    static platform::UserDefaults* standardUserDefaults();

    // Registration and migration on `defaults` for build number `build` (tests use their own
    // store; the first call of standardUserDefaults runs this on the shared one).
    static void registerAndMigrate(platform::UserDefaults* defaults, int build);

    // Tests: makes the next standardUserDefaults call use `defaults` (not owned) and run the
    // registration again; nullptr restores the shared store.
    static void resetForTesting(platform::UserDefaults* defaults);

    CNUserDefaults() = delete;
};
