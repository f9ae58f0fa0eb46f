#pragma once

#include <string>
#include <vector>

namespace lurvika {

// The program's parameters as the shell gave them: element 0 is the program's
// own path, the rest follow in order. Read from the kernel's record of the
// process, so that nothing has to be handed down from main().
std::vector<std::string> ProgramParameters();

} // namespace lurvika
