// A preference file (both stores use this reader). Whatever loads must survive a save and a
// second load with a value set in between.
#include <cstdlib>

#include "engine/PrefStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::ClearScratch();
    auto file = fuzzsupport::WriteScratch("prefs.json", data, size);
    {
        engine::PrefStore store(file, false);
        for (const char* key : {"Level", "Sound", "Name", ""}) {
            (void)store.GetInt(key);
            (void)store.GetFloat(key);
            (void)store.GetString(key);
            (void)store.GetBool(key);
        }
        store.SetInt("FuzzLevel", 7);
        if (!store.Save()) std::abort();
    }
    engine::PrefStore again(file, false);
    if (again.GetInt("FuzzLevel") != 7) std::abort();
    return 0;
}
