#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lurvika {

// A skin document as the launcher parses it, and where each of its bytes
// stands in the document as written.
struct TSkinSource {
    std::string Name; // what findings name: the file as given, or the URL
    std::string Raw;  // the bytes as written (a file) or as received (HTTP)
    std::string Text; // what the launcher parses: a file's bytes without line feeds and tabs
    // For each byte of Text, its offset in Raw; empty when the two are the same.
    std::vector<std::size_t> RawOffsets;

    // A source whose text is parsed as it stands.
    static TSkinSource FromText(std::string name, std::string text);
    // A file's source: the launcher removes every line feed and tab.
    static TSkinSource FromFile(std::string name, std::string raw);
};

// One thing a skin author should know about a skin document.
struct TFinding {
    enum TSeverity { Warning, Error };
    int Line = 0;   // in the document as written, from 1; 0 when no place applies
    int Column = 0; // in bytes, from 1
    TSeverity Severity = Warning;
    std::string Message;
    std::string SourceLine; // the written line, without its line end
};

struct TCheckOptions {
    // Ask every HTTP picture's server whether it answers with the picture.
    bool Online = false;
};

// Reads a skin document the way the launcher does and tells what it will
// silently ignore or leave out (warnings) or stop building the window on
// (errors), in document order. Pictures and programs that the document names
// are looked for where the launcher looks.
std::vector<TFinding> CheckSkin(const TSkinSource& source, const TCheckOptions& options = {});

// The same for a text parsed as it stands.
std::vector<TFinding> CheckSkin(std::string_view text);

// "1 error, 2 warnings".
std::string SummarizeFindings(const std::vector<TFinding>& findings);

// "FILE:LINE:COL: error|warning: message", then the written line and a caret
// under the column, as compilers print them.
std::string FormatFinding(std::string_view file, const TFinding& finding);

// The findings as one JSON document.
std::string FindingsAsJson(std::string_view file, std::string_view source,
                           const std::vector<TFinding>& findings);

} // namespace lurvika
