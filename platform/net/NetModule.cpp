// The entry point of lurvika-net.so: the module's one exported symbol.
#include "platform/net/NetModule.h"

extern "C" __attribute__((visibility("default"))) const lurvika::TNetModuleEntries*
lurvika_net_module_entries() {
    static constexpr lurvika::TNetModuleEntries kEntries{
        LURVIKA_VERSION,
        sizeof(lurvika::TTransferResult),
        sizeof(lurvika::TTransferLimits),
        sizeof(lurvika::TGroupTransfer),
        &lurvika::InternetGet,
        &lurvika::InternetGetGroup,
    };
    return &kEntries;
}
