#pragma once

// The launcher keeps no log file: what an administrator needs to know goes to
// standard error (and from there to the journal under systemd) through Qt's
// logging categories. Warnings are on by default; debug lines are switched on
// with QT_LOGGING_RULES, for instance "lurvika.*.debug=true".

#include <QLoggingCategory>
#include <QString>
#include <chrono>
#include <string>
#include <string_view>

namespace lurvika {

// Retrieving the skin document and resolving picture locations.
Q_DECLARE_LOGGING_CATEGORY(lcData)
// Building the window from the skin document.
Q_DECLARE_LOGGING_CATEGORY(lcBuild)
// Starting the programs of launch links.
Q_DECLARE_LOGGING_CATEGORY(lcLaunch)

// An 8-bit text of the launcher (in the locale's code set) for a log line.
// Lines are built as 8-bit text inside the logging statement, so that a line
// whose category is off costs nothing.
QString LogText(std::string_view text);

// A location or path in double quotes, so that blanks at either end and empty
// texts show.
std::string Quoted(std::string_view text);

// Milliseconds since `start`, for the debug lines' timings.
double MillisecondsSince(std::chrono::steady_clock::time_point start);

} // namespace lurvika
