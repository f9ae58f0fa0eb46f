#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lurvika {

// One thing a skin author should know about a skin document.
struct TFinding {
    enum TSeverity { Warning, Error };
    int Line = 0; // 0 when no line applies
    TSeverity Severity = Warning;
    std::string Message;
};

// Reads a skin document the way the launcher does and tells what it will
// silently ignore (warnings) or stop building the window on (errors), in
// document order.
std::vector<TFinding> CheckSkin(std::string_view text);

} // namespace lurvika
