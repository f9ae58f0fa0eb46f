#include "platform/log/Diagnostics.h"

namespace lurvika {

// Debug lines are off unless QT_LOGGING_RULES turns them on; warnings and
// critical lines are always printed.
Q_LOGGING_CATEGORY(lcData, "lurvika.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBuild, "lurvika.build", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLaunch, "lurvika.launch", QtWarningMsg)

QString LogText(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    return quoted.append(1, '"').append(text).append(1, '"');
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace lurvika
