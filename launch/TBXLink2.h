#pragma once

#include "platform/proc/ProcessCreation.h"
#include "platform/vcl/Link.h"

#include <cstdint>

namespace lurvika {

// The skin's launch link: a link that carries a command line, a start mode
// and a show value, and starts the command when activated.
class TTBXLink2 : public TTBXCustomLink {
public:
    // Stores what Execute starts; nothing is checked or expanded.
    void SetCommand(std::int32_t StartMode, std::int32_t ShowWindow, const AnsiString& Command);

    // Starts the command by the start mode: 0 and 2 detached, 1 waiting until
    // the program has ended, any other value not at all. Results are dropped;
    // a waiting start that fails raises EOSError.
    void Execute();

    // What SetCommand stored, for previews.
    std::int32_t StartMode() const { return FStartMode; }
    std::int32_t ShowWindow() const { return FShowWindow; }
    const AnsiString& Command() const { return FCommand; }

    // Where starts go; tests record them instead.
    void SetProcessLayer(TProcessLayer& layer) { FProcessLayer = &layer; }

private:
    std::int32_t FShowWindow = 0;
    std::int32_t FStartMode = 0;
    AnsiString FCommand;
    TProcessLayer* FProcessLayer = nullptr;
};

} // namespace lurvika
