// InternetGet and InternetGetGroup for programs that load the transfers only
// when they need them: each call goes through lurvika-net.so.
#include "platform/net/NetModule.h"
#include "platform/rtl/Files.h"

#include <dlfcn.h>

namespace lurvika {

TNetModule::TNetModule(const std::string& path) {
    // RTLD_NODELETE: libcurl keeps process-wide state (its global set-up, the
    // TLS library's) that must not go away with the last caller; a later
    // open finds the module still mapped and is cheap.
    FHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (FHandle == nullptr) {
        const char* why = ::dlerror();
        FError = why != nullptr ? why : path + ": cannot be loaded";
        return;
    }
    using TEntriesFunction = const TNetModuleEntries* (*)();
    const auto entries =
        reinterpret_cast<TEntriesFunction>(::dlsym(FHandle, kNetModuleEntriesSymbol));
    if (entries == nullptr) {
        FError = path + ": not a transfer module of the launcher";
        return;
    }
    const TNetModuleEntries* table = entries();
    if (table == nullptr || !NetModuleMatches(*table, LURVIKA_VERSION)) {
        FError = path + ": a transfer module of another build (" +
                 (table != nullptr && table->Version != nullptr ? table->Version : "unknown") +
                 "), not of " LURVIKA_VERSION;
        return;
    }
    FEntries = table;
}

TNetModule::~TNetModule() {
    if (FHandle != nullptr)
        ::dlclose(FHandle);
}

std::string NetModulePath() {
    return ProgramFolder() + "/" LURVIKA_PRIVATE_DIR "/lurvika-net.so";
}

namespace {

TTransferResult ModuleMissing(const TNetModule& module) {
    TTransferResult result;
    result.Failure = TTransferFailure::tfSetup;
    result.Reason = "the transfer module could not be loaded: " + module.Error();
    return result;
}

} // namespace

TTransferResult InternetGet(std::string_view url, const TBodySink& sink,
                            const TTransferLimits& limits) {
    const TNetModule module(NetModulePath());
    if (module.Entries() == nullptr)
        return ModuleMissing(module);
    return module.Entries()->Get(url, sink, limits);
}

void InternetGetGroup(std::vector<TGroupTransfer>& transfers, int perHost) {
    const TNetModule module(NetModulePath());
    if (module.Entries() == nullptr) {
        for (TGroupTransfer& transfer : transfers) {
            transfer.Result = ModuleMissing(module);
            if (transfer.OnEnd)
                transfer.OnEnd(transfer);
        }
        return;
    }
    module.Entries()->GetGroup(transfers, perHost);
}

} // namespace lurvika
