// Shared objects that the transfer-module loader must refuse: a module as
// another build of the launcher would have made it, and, built with
// LURVIKA_NO_ENTRIES, a library that is no module at all.
#include "platform/net/NetModule.h"

#ifdef LURVIKA_NO_ENTRIES
extern "C" __attribute__((visibility("default"))) int lurvika_something_else() {
    return 1;
}
#else
extern "C" __attribute__((visibility("default"))) const lurvika::TNetModuleEntries*
lurvika_net_module_entries() {
    static constexpr lurvika::TNetModuleEntries kEntries{
        "0.0.0-stale", 0, 0, 0, nullptr, nullptr,
    };
    return &kEntries;
}
#endif
