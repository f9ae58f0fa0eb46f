/*
 * Fills the run's settings from command-line parameters. Each parameter starting with /CONF: or
 * /BCONF:, in any letter case, sets the primary or backup configuration location to its
 * environment-expanded value, with a later occurrence overriding an earlier one.
 */
#include "data/FunctionsCommon.h"

#include "launch/FunctionsSys.h"
#include "platform/rtl/ProgramParameters.h"

#include <string_view>

namespace lurvika {

TEnvApplication EnvApplication;

namespace {
constexpr std::string_view kConfigOption = "/CONF:";
constexpr std::string_view kBackupConfigOption = "/BCONF:";
} // namespace

void ReadCommandLine() {
    ReadCommandLine(ProgramParameters());
}

void ReadCommandLine(const std::vector<std::string>& parameters) {
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        const std::string_view parameter = parameters[i];
        // Option letters in either case; the value keeps its own.
        if (StartsTextAscii(kConfigOption, parameter))
            EnvApplication.ConfigLocation = ExpandEnvVars(parameter.substr(kConfigOption.size()));
        // A "/BCONF:" parameter never also starts with "/CONF:", because their second characters
        // differ, so at most one of the two checks matches.
        if (StartsTextAscii(kBackupConfigOption, parameter))
            EnvApplication.BackupConfigLocation =
                ExpandEnvVars(parameter.substr(kBackupConfigOption.size()));
    }
}

} // namespace lurvika
