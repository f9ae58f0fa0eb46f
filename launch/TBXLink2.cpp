/*
 * Holds a launch link's start mode, show value and command, and on Execute hands them to
 * RunProcess or RunProcessAndWait through the injected process layer or, when none was set, a
 * local system layer.
 */
#include "launch/TBXLink2.h"

#include "launch/FunctionsSys.h"

namespace lurvika {

void TTBXLink2::SetCommand(std::int32_t StartMode, std::int32_t ShowWindow,
                           const AnsiString& Command) {
    FStartMode = StartMode;
    FShowWindow = ShowWindow;
    FCommand = Command;
}

void TTBXLink2::Execute() {
    TSystemProcessLayer system;
    TProcessLayer& layer = FProcessLayer ? *FProcessLayer : system;
    switch (FStartMode) {
    case 0:
    case 2:
        RunProcess(FCommand, FShowWindow, layer);
        break;
    case 1: {
        std::uint32_t exitCode = 0;
        RunProcessAndWait(FCommand, FShowWindow, exitCode, layer);
        break;
    }
    default:
        break;
    }
}

} // namespace lurvika
