#pragma once

// A process layer that starts nothing: it records what the launcher's
// routines ask of it and answers as the test sets.

#include "platform/proc/ProcessCreation.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingProcessLayer : public lurvika::TProcessLayer {
public:
    struct Call {
        std::string CommandLine;
        std::uint32_t Flags;
        lurvika::TStartupInfo Startup;
    };
    std::vector<Call> Calls;
    // The processes waited for, in the order their owners waited.
    std::vector<int> Waited;
    int Error = 0;              // what CreateProcess gives
    std::uint32_t ExitCode = 0; // what every wait gives
    int NextProcessId = 4242;   // the next waited-for start's process id

    int CreateProcess(const std::string& commandLine, std::uint32_t flags,
                      const lurvika::TStartupInfo& startup,
                      lurvika::TProcessInformation& info) override {
        Calls.push_back({commandLine, flags, startup});
        if (Error == 0 && (flags & lurvika::CREATE_NEW_CONSOLE) == 0)
            info = lurvika::TProcessInformation(*this, NextProcessId++);
        return Error;
    }

    // The creation flags of every call, in order.
    std::vector<std::uint32_t> Flags() const {
        std::vector<std::uint32_t> flags;
        for (const Call& call : Calls)
            flags.push_back(call.Flags);
        return flags;
    }

protected:
    std::uint32_t WaitForExit(int processId) override {
        Waited.push_back(processId);
        return ExitCode;
    }
};
