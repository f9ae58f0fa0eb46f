#pragma once

// The transfers as a module of their own, lurvika-net.so, which holds
// libcurl. The launcher maps it only when a location or picture is to be
// fetched over the network: libcurl and the dozens of libraries it needs cost
// more to load and bind than the launcher's whole window, and a skin read
// from a file never needs them.
//
// The module and the programs that load it come from one build and are
// installed together; the entry table still carries what a stale module from
// another build would get wrong, so that such a module is refused, not called.

#include "platform/net/InternetTransfer.h"
#include "platform/net/InternetTransferGroup.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lurvika {

struct TNetModuleEntries {
    const char* Version; // the project version of the build that made the module
    std::size_t ResultSize, LimitsSize, GroupTransferSize;
    TTransferResult (*Get)(std::string_view url, const TBodySink& sink,
                           const TTransferLimits& limits);
    void (*GetGroup)(std::vector<TGroupTransfer>& transfers, int perHost);
};

inline constexpr char kNetModuleEntriesSymbol[] = "lurvika_net_module_entries";

// The entries this build expects, with no functions: what a module must match.
inline bool NetModuleMatches(const TNetModuleEntries& entries, const char* version) {
    return entries.Version != nullptr && std::string(entries.Version) == version &&
           entries.ResultSize == sizeof(TTransferResult) &&
           entries.LimitsSize == sizeof(TTransferLimits) &&
           entries.GroupTransferSize == sizeof(TGroupTransfer) && entries.Get != nullptr &&
           entries.GetGroup != nullptr;
}

// The module loaded from `path` for as long as this object lives, and kept
// mapped after (libcurl is never unloaded), or why it could not be used.
class TNetModule {
public:
    explicit TNetModule(const std::string& path);
    ~TNetModule();
    TNetModule(const TNetModule&) = delete;
    TNetModule& operator=(const TNetModule&) = delete;

    const TNetModuleEntries* Entries() const { return FEntries; }
    // One line for a person: the path and what the loader said.
    const std::string& Error() const { return FError; }

private:
    void* FHandle = nullptr;
    const TNetModuleEntries* FEntries = nullptr;
    std::string FError;
};

// Where the running program finds the module: in the folder the install
// rules give it, found from the program's own folder.
std::string NetModulePath();

} // namespace lurvika
