#pragma once

// Shared by the fuzz targets: a widget-capable Qt on the offscreen platform,
// the metafile helper of this build, and scratch files for readers that take
// a file name.

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

inline void StartQt() {
    static int argc = 1;
    static char name[] = "lurvika-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    if (qEnvironmentVariableIsEmpty("LURVIKA_METAFILE_HELPER"))
        qputenv("LURVIKA_METAFILE_HELPER", LURVIKA_METAFILE_HELPER);
    static const auto application = std::make_unique<QApplication>(argc, argv);
}

// A private folder for the run, removed at exit.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/lurvika-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        return std::string(made);
    }();
    return folder;
}

// Writes `bytes` to the scratch file `name` and gives its path.
inline std::string WriteScratch(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
    return path;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
