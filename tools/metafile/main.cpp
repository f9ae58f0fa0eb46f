// lurvika-metafile: turns one metafile into SVG for the launcher's picture
// loader. The metafile libraries are old C code and the files come from
// skins, often over plain HTTP; the launcher runs this in a child process
// under limits of memory, CPU and time, so that a file which crashes or
// exhausts a library costs only this process.
//
//   lurvika-metafile emf|wmf FILE
//
// Writes "WIDTH HEIGHT\n" (the picture's size in pixels at 96 dpi) and the
// SVG document to standard output and exits 0; else writes why to standard
// error and exits 1.
#include "platform/vcl/MetafileHeader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emf2svg.h>
#include <fstream>
#include <iterator>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <memory>
#include <stdexcept>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define LURVIKA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LURVIKA_ASAN 1
#endif
#endif

#ifdef LURVIKA_ASAN
// Under AddressSanitizer no address-space limit can apply (its shadow memory
// alone is terabytes), so its allocator refuses what the limit would have.
// The libraries' own leaks at exit are not this program's findings.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024:detect_leaks=0";
}
#endif

namespace {

struct TFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TFreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

struct TSvg {
    std::string Document;
    std::int64_t Width = 0, Height = 0;
};

TSvg DecodeEmf(std::string bytes) {
    TSvg svg;
    const std::string problem = lurvika::CheckEmfHeader(bytes, svg.Width, svg.Height);
    if (!problem.empty())
        throw TFailure(problem);
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = false;
    char* out = nullptr;
    std::size_t length = 0;
    const int ok = emf2svg(bytes.data(), bytes.size(), &out, &length, &options);
    const std::unique_ptr<char, TFreeDeleter> owned(out);
    if (!ok || out == nullptr || length == 0)
        throw TFailure("its records cannot be read");
    svg.Document.assign(out, length);
    return svg;
}

// The libwmf session: its API handle, its open memory input, its output.
// Everything libwmf allocates is freed by wmf_api_destroy.
class TWmfSession {
public:
    TWmfSession() {
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&FApi, flags, &options) != wmf_E_None) {
            FApi = nullptr;
            throw TFailure("the metafile library could not start");
        }
    }
    ~TWmfSession() {
        if (FOut != nullptr) {
            char* memory = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(FApi, FOut, &memory, &length);
        }
        if (FOpen)
            wmf_mem_close(FApi);
        if (FApi != nullptr)
            wmf_api_destroy(FApi);
    }
    TWmfSession(const TWmfSession&) = delete;
    TWmfSession& operator=(const TWmfSession&) = delete;

    TSvg Decode(std::string& bytes) {
        if (wmf_mem_open(FApi, reinterpret_cast<unsigned char*>(bytes.data()),
                         static_cast<long>(bytes.size())) != wmf_E_None)
            throw TFailure("it cannot be opened");
        FOpen = true;
        wmfD_Rect box{};
        if (wmf_scan(FApi, 0, &box) != wmf_E_None)
            throw TFailure("its records cannot be read");
        unsigned int width = 0, height = 0;
        if (wmf_display_size(FApi, &width, &height, 96, 96) != wmf_E_None)
            throw TFailure("it gives no size");
        wmf_svg_t* out = WMF_SVG_GetData(FApi);
        FOut = wmf_stream_create(FApi, nullptr);
        out->out = FOut;
        out->Description = const_cast<char*>("");
        out->bbox = box;
        out->width = width;
        out->height = height;
        if (wmf_play(FApi, 0, &box) != wmf_E_None)
            throw TFailure("its records cannot be drawn");
        char* memory = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(FApi, FOut, &memory, &length);
        FOut = nullptr;
        // The memory belongs to the API, which frees it with itself.
        TSvg svg;
        svg.Document.assign(memory, length);
        svg.Width = width;
        svg.Height = height;
        return svg;
    }

private:
    wmfAPI* FApi = nullptr;
    wmfStream* FOut = nullptr;
    bool FOpen = false;
};

TSvg DecodeWmf(std::string bytes) {
    const std::string problem = lurvika::CheckWmfHeader(bytes);
    if (!problem.empty())
        throw TFailure(problem);
    TWmfSession session;
    return session.Decode(bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "emf") != 0 && std::strcmp(argv[1], "wmf") != 0)) {
        std::fputs("usage: lurvika-metafile emf|wmf FILE\n", stderr);
        return 2;
    }
    try {
        std::ifstream file(argv[2], std::ios::binary);
        if (!file)
            throw TFailure("it cannot be read");
        std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const TSvg svg = std::strcmp(argv[1], "emf") == 0 ? DecodeEmf(std::move(bytes))
                                                          : DecodeWmf(std::move(bytes));
        std::printf("%lld %lld\n", static_cast<long long>(svg.Width),
                    static_cast<long long>(svg.Height));
        if (std::fwrite(svg.Document.data(), 1, svg.Document.size(), stdout) !=
                svg.Document.size() ||
            std::fflush(stdout) != 0)
            return 1;
        return 0;
    } catch (const std::bad_alloc&) {
        std::fputs("it needs more memory than a picture may take\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
