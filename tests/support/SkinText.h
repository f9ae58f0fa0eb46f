#pragma once

#include <string>

// The skin document around `body`: the elements under its root path.
inline std::string Skin(const std::string& body) {
    return "<MASTER><LURVIKA>" + body + "</LURVIKA></MASTER>";
}
