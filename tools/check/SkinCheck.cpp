/*
 * Checks a skin XML document against the tree of elements the launcher reads, and returns findings
 * with a line, a column and the written source line. Format() builds that tree once, as TRule
 * nodes, from the schema's path expressions. CheckSkin parses the text while a TPositions observer
 * records where each element starts and which errors the parser raised. It then finds each LURVIKA
 * element inside a MASTER and walks it with one TChecker. The checker records raw offsets into the
 * parsed text. These are sorted, then mapped back to the written file by Place through RawOffsets,
 * because FromFile removes line feeds and tabs before parsing. FormatFinding, SummarizeFindings
 * and FindingsAsJson turn the result into text.
 */
#include "tools/check/SkinCheck.h"

#include "data/FunctionsGetData.h"
#include "data/FunctionsHttp.h"
#include "launch/FunctionsSys.h"
#include "platform/net/InternetTransfer.h"
#include "platform/proc/ProcessCreation.h"
#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IntegerSyntax.h"
#include "platform/rtl/PictureFormats.h"
#include "skin/FunctionsXml.h"
#include "skin/SkinSchema.h"

#include <algorithm>
#include <cstdio>
#include <libxml/tree.h>
#include <map>
#include <memory>
#include <optional>

namespace lurvika {

namespace s = schema;

namespace {

// Picks how CheckValue checks a leaf's text. Text and Container get no value check. A Container's
// children are checked instead, and CheckItem runs on it.
enum class TKind {
    Container,
    Text,
    Int,
    Flag,
    Bool,
    Color,
    Picture,
    Png,
    Style,
    StartMode,
    Command
};

// What the launcher reads at one element, and its default in words.
struct TRule {
    // Nodes that Add creates on the way to a deeper path keep Container unless a later Add targets
    // them.
    TKind Kind = TKind::Container;
    // Only ever shown inside messages, never parsed.
    std::string Default;
    bool Item = false; // a numbered list item: repeats are separate items
    // The transparent comparator lets find and contains take a name without building a key of the
    // map's own type.
    std::map<std::string, TRule, std::less<>> Children;
};

// Removes the prefix and the suffix only where present. For example, Strip("/A/B/text()", "/",
// "/text()") gives "A/B".
std::string_view Strip(std::string_view path, std::string_view prefix, std::string_view suffix) {
    if (path.starts_with(prefix))
        path.remove_prefix(prefix.size());
    if (path.ends_with(suffix))
        path.remove_suffix(suffix.size());
    return path;
}

// Walks the path one segment at a time, creating missing children through the map's operator[].
// Only the last node gets the kind and default, overwriting any earlier ones, and its children are
// kept. An empty path sets them on the parent itself. For "A/B" this creates or finds A, then B
// under it. The reference stays valid because std::map nodes never move.
TRule& Add(TRule& parent, std::string_view relative, TKind kind, std::string defaultText = {}) {
    TRule* rule = &parent;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        rule = &rule->Children[name];
        relative =
            slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    }
    rule->Kind = kind;
    rule->Default = std::move(defaultText);
    return *rule;
}

// Every value's expression begins with the skin's root path and a "/".
const std::string kRoot = std::string(schema::kRootPath) + "/";
constexpr std::string_view kText = "/text()";
// Item field expressions follow the item's closing index bracket, so "]/X/text()" becomes "X".
constexpr std::string_view kItemPrefix = "]/";

// Four integer coordinates, each defaulting to "0", under the given rule.
void AddPlacement(TRule& rule) {
    for (std::string_view suffix : {s::kPlaceLeft, s::kPlaceTop, s::kPlaceBottom, s::kPlaceRight})
        Add(rule, Strip(suffix, "/", kText), TKind::Int, "0");
}

void AddFont(TRule& item) {
    TRule& font = Add(item, Strip(s::kItemFont, kItemPrefix, ""), TKind::Container);
    Add(font, Strip(s::kFontColor.Path, "/", kText), TKind::Color,
        ColorToHex(s::kFontColor.Default));
    Add(font, Strip(s::kFontSize.Path, "/", kText), TKind::Int,
        std::to_string(s::kFontSize.Default));
    Add(font, Strip(s::kFontName.Path, "/", kText), TKind::Text);
    // Marked as an item, so several style elements are each checked and not warned about as
    // duplicates.
    Add(font, Strip(s::kFontStyles, "/", ""), TKind::Style).Item = true;
}

// The format's elements, from the same expressions the launcher asks.
const TRule& Format() {
    // Built once on the first call, through a thread-safe static initialisation, then shared by
    // every later CheckSkin call.
    static const TRule format = [] {
        TRule root;
        // Returns a pointer so that a container's rule can be passed on with * to AddPlacement or
        // marked as an item.
        const auto value = [&root](std::string_view path, TKind kind,
                                   std::string defaultText = {}) {
            return &Add(root, Strip(path, kRoot, kText), kind, std::move(defaultText));
        };
        value(s::kFullScreen.Path, TKind::Flag, "off");
        value(s::kWidth.Path, TKind::Int, std::to_string(s::kWidth.Default));
        value(s::kHeight.Path, TKind::Int, std::to_string(s::kHeight.Default));
        value(s::kBorderSize.Path, TKind::Int, std::to_string(s::kBorderSize.Default));
        value(s::kBorderColor.Path, TKind::Color, ColorToHex(s::kBorderColor.Default));
        value(s::kBackgroundColor.Path, TKind::Color, ColorToHex(s::kBackgroundColor.Default));
        value(s::kBackgroundImageFileName.Path, TKind::Picture);
        value(s::kBackgroundImageStretch.Path, TKind::Bool, "1");
        // Add on a node that already has children keeps them, so marking it as a Container after
        // its leaves were added loses nothing.
        AddPlacement(*value(s::kBackgroundImage, TKind::Container));
        value(s::kButtonCloseLabel.Path, TKind::Text);
        value(s::kButtonCloseHint.Path, TKind::Text);
        value(s::kButtonCloseImage.Path, TKind::Png);
        value(s::kButtonCloseVisible.Path, TKind::Flag, "on");
        AddPlacement(*value(s::kButtonClose, TKind::Container));

        // A numbered list whose entries may repeat, each with its own placement.
        const auto item = [&](std::string_view list) -> TRule& {
            TRule& rule = *value(list, TKind::Container);
            rule.Item = true;
            AddPlacement(rule);
            return rule;
        };
        // Paths here are relative to the item, so they are stripped of "]/" and not of the root.
        const auto field = [](TRule& rule, std::string_view suffix, TKind kind,
                              std::string defaultText = {}) {
            Add(rule, Strip(suffix, kItemPrefix, kText), kind, std::move(defaultText));
        };
        TRule& label = item(s::kLabels);
        field(label, s::kItemImage.Path, TKind::Png);
        field(label, s::kItemCaption.Path, TKind::Text);
        AddFont(label);
        field(label, s::kLabelShadowColor.Path, TKind::Color,
              ColorToHex(s::kLabelShadowColor.Default));
        field(label, s::kLabelShadowSize.Path, TKind::Int, "0");
        field(label, s::kLabelShadowPosition.Path, TKind::Int, "0");
        field(label, s::kLabelAngle.Path, TKind::Int, "0");

        TRule& link = item(s::kLinks);
        field(link, s::kItemImage.Path, TKind::Png);
        field(link, s::kItemCaption.Path, TKind::Text);
        field(link, s::kLinkWidth.Path, TKind::Int, std::to_string(s::kLinkWidth.Default));
        AddFont(link);
        field(link, s::kLinkCommand.Path, TKind::Command);
        field(link, s::kLinkShowWindows.Path, TKind::Int,
              std::to_string(s::kLinkShowWindows.Default));
        field(link, s::kLinkStartMode.Path, TKind::StartMode, "0");
        for (const auto* margin :
             {&s::kLinkMarginBottom, &s::kLinkMarginLeft, &s::kLinkMarginRight, &s::kLinkMarginTop})
            field(link, margin->Path, TKind::Int, "0");

        TRule& picture = item(s::kPictures);
        field(picture, s::kPictureFileName.Path, TKind::Picture);
        field(picture, s::kPictureAutoSize.Path, TKind::Bool, "1");
        field(picture, s::kPictureCenter.Path, TKind::Bool, "1");
        field(picture, s::kPictureWidth.Path, TKind::Int, "0");
        field(picture, s::kPictureHeight.Path, TKind::Int, "0");
        return root;
    }();
    return format;
}

// libxml keeps element names as UTF-8 xmlChar strings; this copies one into a std::string.
std::string Name(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

// Where each element begins in the parsed text, and the parser's errors.
class TPositions : public TParseObserver {
public:
    // Both offsets index the text handed to the parser, not the written file.
    struct TPlace {
        std::size_t Tag = 0;     // its "<"
        std::size_t Content = 0; // the byte after its start tag
    };
    struct TError {
        std::size_t Offset;
        std::string Message;
    };
    // Keyed by node address, so entries are only meaningful while the parsed document lives.
    std::map<const xmlNode*, TPlace> Elements;
    std::vector<TError> Errors;

    void OnElement(xmlNode* element, std::size_t tagStart, std::size_t contentStart) override {
        Elements[element] = {tagStart, contentStart};
    }
    // Warnings below XML_ERR_ERROR are dropped. A null message becomes "malformed", and trailing
    // line ends and blanks are trimmed so the message reads as one line.
    void OnError(const xmlError& error, std::size_t offset) override {
        if (error.level < XML_ERR_ERROR)
            return;
        std::string message = error.message ? error.message : "malformed";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        Errors.push_back({offset, std::move(message)});
    }
};

// Levenshtein distance, for "did you mean".
std::size_t Distance(std::string_view a, std::string_view b) {
    // Keeps one row of the edit-distance table. row[j] is the distance between the first i bytes
    // of a and the first j of b, and diagonal holds the previous row's value at j-1. For example,
    // "COLR" against "COLOR" gives 1, one insertion.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The accelerator of a caption: the character after a single "&".
std::optional<char> AcceleratorOf(std::string_view caption) {
    // Stops one byte early, so a trailing "&" names nothing, and the first single "&" wins. For
    // "Save && &Quit", the pair at 5 and 6 is skipped and the "&" at 8 gives 'Q'. The key is
    // upper-cased, so "&q" and "&Q" count as the same key.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        ++i; // "&&" is a literal "&"
    }
    return std::nullopt;
}

// Uses the path as given when HostPath yields nothing.
std::string HostForm(std::string_view path) {
    return HostPath(path).value_or(std::string(path));
}

// The first bytes of a local file, for telling its format.
std::string HeadOf(const AnsiString& path) {
    try {
        TFileReader reader(path);
        std::string head(64, '\0');
        head.resize(reader.Read(head.data(), head.size()));
        return head;
    } catch (const Exception&) {
        return {};
    }
}

// A whole local file, for telling whether the picture in it is whole.
std::string ContentOf(const AnsiString& path) {
    std::string content;
    try {
        TFileReader(path).AppendTo(content);
    } catch (const Exception&) {
    }
    return content;
}

// Holds references to the positions and options, which must outlive it. Findings pile up in the
// order they are found. The accelerator and cache-name maps span every LURVIKA element checked by
// the same instance, so clashes are found across them.
class TChecker {
public:
    TChecker(const TPositions& positions, const TCheckOptions& options)
        : FPositions(positions), FOptions(options) {}

    // Findings with offsets into the parsed text (npos: no place).
    struct TRawFinding {
        std::size_t Offset;
        TFinding::TSeverity Severity;
        std::string Message;
        bool AfterPrevious = false; // placed just after the byte before Offset
    };
    std::vector<TRawFinding> Findings;

    // Each replacement is two characters long, so the next search starts two bytes on, past the
    // inserted text. For example, "a\r\nb" becomes "a\\r\\nb".
    void Report(std::size_t offset, TFinding::TSeverity severity, std::string message) {
        // A line end kept in a value (the parser reads a carriage return as
        // a line feed) is shown, not obeyed.
        for (std::size_t at = message.find_first_of("\r\n"); at != std::string::npos;
             at = message.find_first_of("\r\n", at + 2))
            message.replace(at, 1, message[at] == '\r' ? "\\r" : "\\n");
        Findings.push_back({offset, severity, std::move(message)});
    }
    // Only a real offset above 0 is marked, because Place then reads the byte before it.
    void ReportAfter(std::size_t offset, TFinding::TSeverity severity, std::string message) {
        Report(offset, severity, std::move(message));
        Findings.back().AfterPrevious = offset != std::string::npos && offset > 0;
    }
    // A null node, or one the observer never saw, gets no place. atContent points at the first
    // byte after the start tag, where the value's text begins.
    void Report(const xmlNode* node, TFinding::TSeverity severity, std::string message,
                bool atContent = false) {
        const auto place = node ? FPositions.Elements.find(node) : FPositions.Elements.end();
        const std::size_t offset = place == FPositions.Elements.end()
                                       ? std::string::npos
                                       : (atContent ? place->second.Content : place->second.Tag);
        Report(offset, severity, std::move(message));
    }

    // Visits element children only. Unknown names get a hint. A non-item name is warned about on
    // its second copy, and known ones are routed by kind: containers recurse and then get
    // CheckItem, leaves go to CheckValue.
    void CheckChildren(const xmlNode* element, const TRule& rule, const std::string& path) {
        std::map<std::string, int> seen;
        for (const xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = Name(child);
            // seen holds two kinds of counter. "[name" numbers items, and the plain name counts
            // repeats. XML names cannot begin with "[", so the two never collide. The second item
            // named X gets the path ".../X[2]".
            const auto known = rule.Children.find(name);
            // Items are numbered as the launcher numbers them: in document
            // order among the element's children of that name.
            const std::string childPath = path + "/" + name +
                                          (known != rule.Children.end() && known->second.Item
                                               ? "[" + std::to_string(++seen["[" + name]) + "]"
                                               : "");
            if (known == rule.Children.end()) {
                Unknown(child, rule, childPath);
                continue;
            }
            // Checking for exactly 2 warns once, even when there are three or more copies.
            if (!known->second.Item && ++seen[name] == 2)
                Report(child, TFinding::Warning,
                       childPath + " appears more than once: for each value the last one counts");
            // CheckItem runs on every container, but it only acts on the picture and link lists.
            if (known->second.Kind == TKind::Container) {
                CheckChildren(child, known->second, childPath);
                CheckItem(child, childPath);
            } else {
                CheckValue(child, known->second, childPath);
            }
        }
    }

private:
    // First checks whether the upper-cased name is known here. Otherwise it looks for the nearest
    // known name at distance 1 or 2 from the upper-cased name. Because the comparison is strict,
    // ties keep the first name in alphabetical map order. "COLOUR" against "COLOR" gives distance
    // 1, so the hint names COLOR.
    void Unknown(const xmlNode* node, const TRule& parent, const std::string& path) {
        const std::string name = Name(node);
        std::string hint;
        const std::string upper = UpperCaseAscii(name);
        if (upper != name && parent.Children.contains(upper)) {
            hint = ": element names are upper case, write " + upper;
        } else {
            // The nearest name the format has here, when it is near enough.
            std::string best;
            std::size_t bestDistance = 3;
            for (const auto& [known, rule] : parent.Children) {
                const std::size_t d = Distance(upper, known);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = known;
                }
            }
            if (!best.empty())
                hint = ": did you mean " + best + "?";
        }
        Report(node, TFinding::Warning,
               path + " is not part of the skin format and is ignored" + hint);
    }

    // The text that the launcher reads from an element: its last text node.
    static std::string LastText(const xmlNode* element, int* textNodes) {
        std::string text;
        *textNodes = 0;
        for (const xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                text = reinterpret_cast<const char*>(child->content ? child->content : BAD_CAST "");
                ++*textNodes;
            }
        }
        return text;
    }
    // Reads the last child element with that name. The result is empty when there is none.
    static std::string ChildText(const xmlNode* element, std::string_view name) {
        std::string text;
        for (const xmlNode* child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && Name(child) == name) {
                int ignored = 0;
                text = LastText(child, &ignored);
            }
        return text;
    }
    // Like ChildText, the last match counts. Returns nullptr when there is no match.
    static const xmlNode* Child(const xmlNode* element, std::string_view name) {
        const xmlNode* found = nullptr;
        for (const xmlNode* child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && Name(child) == name)
                found = child;
        return found;
    }

    // Checks of a whole item: what no single value shows.
    void CheckItem(const xmlNode* item, const std::string& path) {
        const std::string name = Name(item);
        if (kRoot + name == s::kPictures) {
            const std::string autoSize = ChildText(item, "AUTOSIZE");
            std::int32_t width = 0, height = 0;
            // Fires only when AUTOSIZE is exactly "0" and WIDTH or HEIGHT fails to parse or is not
            // above 0. Evaluation stops early, so HEIGHT is only read once WIDTH has passed. For
            // example, AUTOSIZE 0 with WIDTH 50 and no HEIGHT is warned about.
            if (autoSize == "0" && (!TryStrToInt(ChildText(item, "WIDTH"), width) || width <= 0 ||
                                    !TryStrToInt(ChildText(item, "HEIGHT"), height) || height <= 0))
                Report(item, TFinding::Warning,
                       path + " has AUTOSIZE 0 without a WIDTH and a HEIGHT above 0: the picture "
                              "is invisible");
        } else if (kRoot + name == s::kLinks) {
            // Links without a CAPTION register no key. The first link to use a key keeps it, and
            // each later one is reported at its caption's text, naming the first link's path.
            const xmlNode* caption = Child(item, "CAPTION");
            if (caption == nullptr)
                return;
            int ignored = 0;
            if (const std::optional<char> key = AcceleratorOf(LastText(caption, &ignored))) {
                const auto [first, inserted] = FAccelerators.emplace(*key, path);
                if (!inserted)
                    Report(caption, TFinding::Warning,
                           path + "/CAPTION takes Alt+" + std::string(1, *key) + ", as " +
                               first->second + " does: the key reaches only one of them",
                           true);
            }
        }
    }

    // Split text and nested elements are reported before anything else. Empty text then ends the
    // check, since nothing is there to judge.
    void CheckValue(const xmlNode* node, const TRule& rule, const std::string& path) {
        int textNodes = 0;
        const std::string text = LastText(node, &textNodes);
        if (textNodes > 1)
            Report(node, TFinding::Warning,
                   path + " has its text split by a comment or an element: only \"" + text +
                       "\", after the last split, is read",
                   true);
        for (const xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                Report(child, TFinding::Warning,
                       path + "/" + Name(child) + " is not part of the skin format and is ignored");
        if (text.empty())
            return;
        std::int32_t number = 0;
        // Parsed once, and used by the Int, StartMode and Style cases.
        const bool isInt = TryStrToInt(text, number);
        switch (rule.Kind) {
        case TKind::Int:
            if (!isInt)
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" is not an integer" +
                           (path.ends_with("/RIGHT") || path.ends_with("/BOTTON")
                                ? ": the control is put flush with that edge"
                                : ": the default " + rule.Default + " is used"),
                       true);
            break;
        case TKind::StartMode:
            // A non-integer and a number outside 0..2 get different messages.
            if (!isInt)
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" is not an integer: 0 is used", true);
            else if (number < 0 || number > 2)
                Report(node, TFinding::Warning,
                       path + " " + text + " starts nothing: use 0 or 2 (start) or 1 (wait)", true);
            break;
        case TKind::Style:
            // Only the low byte is judged. For example, 258 & 0xFF = 2 passes, while 4 is warned
            // about.
            if (!isInt || (number & 0xFF) > 3)
                Report(node, TFinding::Warning,
                       path + " \"" + text +
                           "\" adds no style: 0 bold, 1 italic, 2 underline, 3 strikeout",
                       true);
            break;
        case TKind::Flag:
            // Only s::kFlagOn and "0" pass. Any other text is reported as counting as off.
            if (text != s::kFlagOn && text != "0")
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" counts as off: only \"1\" turns it on", true);
            break;
        case TKind::Bool:
            if (text != "1" && text != "0")
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" is neither \"1\" nor \"0\": the default " +
                           rule.Default + " is used",
                       true);
            break;
        case TKind::Color:
            // Only the throw matters; the converted colour is discarded. The converter's own
            // message goes into the finding, which is an Error.
            try {
                ColorFromText(text);
            } catch (const EConvertError& e) {
                Report(node, TFinding::Error,
                       path + " \"" + text + "\" is not a colour RRGGBB (" + e.Message() +
                           "): the launcher stops building the window here",
                       true);
            }
            break;
        case TKind::Picture:
        case TKind::Png:
            CheckPicture(node, rule.Kind, path, text);
            break;
        case TKind::Command:
            CheckCommand(node, path, text);
            break;
        case TKind::Text:
        case TKind::Container:
            break;
        }
    }

    // Expands environment variables, then checks in this order: the extension, for Picture kind
    // only; the kind of location; whether a local file exists; whether its content is the expected
    // format; and whether the picture data is complete. Each failed step reports and returns,
    // except the last.
    void CheckPicture(const xmlNode* node, TKind kind, const std::string& path,
                      const std::string& text) {
        const auto report = [&](TFinding::TSeverity severity, const std::string& message) {
            Report(node, severity, path + " \"" + text + "\" " + message, true);
        };
        const AnsiString location = ExpandEnvVars(text);
        // The expanded form is shown only when expansion changed the text.
        const std::string expanded = location == text ? "" : " (expanded: " + location + ")";
        const TLocationKind locationKind = GetLocationKind(location);
        // This runs before the location kind is looked at, so a URL without a picture extension is
        // an Error and is never fetched.
        if (kind == TKind::Picture && !PictureFormatOf(location)) {
            report(TFinding::Error, "has no picture extension the launcher reads (" +
                                        std::string(kPictureExtensions) +
                                        "): if it resolves, the launcher stops building the "
                                        "window there");
            return;
        }
        switch (locationKind) {
        case TLocationKind::lkHttps:
        case TLocationKind::lkFtp:
            report(TFinding::Warning, std::string("is ") +
                                          std::string(DescribeLocationKind(locationKind)) +
                                          ": the picture is left out" + expanded);
            return;
        case TLocationKind::lkHttp:
            CheckHttpPicture(node, path, text, location);
            return;
        case TLocationKind::lkRelative:
        case TLocationKind::lkDrive:
        case TLocationKind::lkUnc:
            break;
        }
        // A relative location is resolved against the program folder. Drive and UNC locations are
        // used as they are.
        const AnsiString file = locationKind == TLocationKind::lkRelative
                                    ? RelativeToProgramFolder(location)
                                    : location;
        if (!FileExists(file)) {
            report(TFinding::Warning,
                   "is not there, the picture is left out" + expanded + ": " +
                       DescribeMissingFile(file) +
                       (locationKind == TLocationKind::lkRelative
                            ? " (a relative location is looked for in the program folder, " +
                                  ProgramFolder() + ")"
                            : ""));
            return;
        }
        const std::optional<TPictureFormat> holds = SniffPictureFormat(HeadOf(file));
        const std::string holdsText =
            holds ? "a " + std::string(PictureFormatName(*holds)) + " picture"
                  : "no picture format the launcher reads";
        // Png kind is judged by content alone. Picture kind must hold the very format its
        // extension names.
        if (kind == TKind::Png) {
            if (holds != TPictureFormat::Png)
                report(TFinding::Error, "holds " + holdsText +
                                            ": this image must be PNG, whatever its extension; "
                                            "the launcher stops building the window here");
        } else if (holds != PictureFormatOf(location)) {
            // PictureFormatOf has a value here: Picture kind passed the extension check, and Png
            // kind never reaches this branch.
            report(TFinding::Error,
                   "holds " + holdsText + ", not what its extension names (" +
                       std::string(PictureFormatName(*PictureFormatOf(location))) +
                       "): its reader refuses it and the launcher stops building the window here");
        } else if (!PictureEndsWhole(*holds, ContentOf(file))) {
            // The whole file is read only once the format is known to match.
            report(TFinding::Warning,
                   "is cut short: its " + std::string(PictureFormatName(*holds)) +
                       " data ends before the picture does, and the launcher shows only what is "
                       "there");
        }
    }

    // The cache name is the URL's last segment. It is refused when empty, "." or "..", or when it
    // holds a backslash or a colon. A second URL with the same name is warned about against the
    // first URL and path; the same URL repeated is not. The network is only used when Online is
    // set, and the body is thrown away by an empty sink.
    void CheckHttpPicture(const xmlNode* node, const std::string& path, const std::string& text,
                          const AnsiString& url) {
        const auto report = [&](TFinding::TSeverity severity, const std::string& message) {
            Report(node, severity, path + " \"" + text + "\" " + message, true);
        };
        const AnsiString name = UrlFileName(url);
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of("\\:") != AnsiString::npos) {
            report(TFinding::Warning, "has no usable cache name (\"" + name +
                                          "\", the URL's last segment): the picture is left out");
            return;
        }
        const auto [first, inserted] = FCacheNames.emplace(name, std::make_pair(url, path));
        if (!inserted && first->second.first != url)
            report(TFinding::Warning, "is cached as " + name + ", like " + first->second.first +
                                          " (" + first->second.second +
                                          "): whichever is downloaded first shows for both");
        if (!FOptions.Online)
            return;
        const TTransferResult result = InternetGet(url, [](std::string_view) {});
        if (!result.Complete())
            report(TFinding::Warning, "does not answer with the picture (" + result.Reason +
                                          "): the picture is left out");
    }

    // A program given with a slash or backslash is checked as a file. A bare name must resolve,
    // with ResolveProgram returning 0. When nothing is found, an unquoted text whose first blank
    // has a slash or backslash after it gets the cut-at-blank message. For "C:\My Tools\run.exe",
    // the blank at index 5 is followed by a backslash at index 8.
    void CheckCommand(const xmlNode* node, const std::string& path, const std::string& text) {
        const auto report = [&](const std::string& message) {
            Report(node, TFinding::Warning, path + " \"" + text + "\" " + message, true);
        };
        const TCommandLine line = SplitCommandLine(text);
        const bool quoted = !text.empty() && text.front() == '"';
        bool found = false;
        std::string where;
        if (line.Program.find_first_of("/\\") != std::string::npos) {
            found = FileExists(line.Program);
            where = "no such program: " + HostForm(line.Program);
        } else {
            std::string resolved;
            // An empty program name counts as not found.
            found = !line.Program.empty() && ResolveProgram(line.Program, resolved) == 0;
            where = "no program " + line.Program + " in the program folder (" + ProgramFolder() +
                    ") or on PATH";
        }
        if (found)
            return;
        // An unquoted path with a blank is cut at the blank: the program is
        // what comes before it.
        const std::size_t blank = text.find(' ');
        if (!quoted && blank != std::string::npos &&
            text.find_first_of("/\\", blank) != std::string::npos) {
            report("is cut at its first blank, so the program is \"" + line.Program +
                   "\": write a program path with blanks in double quotes");
            return;
        }
        report("starts nothing here: " + where);
    }

    const TPositions& FPositions;
    const TCheckOptions& FOptions;
    // Accelerator key, mapped to the path of the first link that took it.
    std::map<char, std::string> FAccelerators;
    // Cache name, mapped to the URL and path that used it first.
    std::map<std::string, std::pair<std::string, std::string>> FCacheNames;
};

// Walks siblings and descendants in document order. It collects every MASTER at any depth, and the
// LURVIKA elements that are direct children of each. A LURVIKA element nested deeper is not
// collected.
void FindRoots(const xmlNode* node, std::vector<const xmlNode*>& masters,
               std::vector<const xmlNode*>& skins) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (Name(node) == "MASTER") {
            masters.push_back(node);
            for (const xmlNode* c = node->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && Name(c) == "LURVIKA")
                    skins.push_back(c);
        }
        FindRoots(node->children, masters, skins);
    }
}

// Line, column and written line of an offset into the parsed text.
void Place(const TSkinSource& source, std::size_t offset, bool afterPrevious, TFinding& finding) {
    if (offset == std::string::npos)
        return;
    const auto rawOf = [&](std::size_t at) {
        if (source.RawOffsets.empty())
            return at;
        return at < source.RawOffsets.size() ? source.RawOffsets[at] : source.Raw.size();
    };
    std::size_t raw = afterPrevious ? rawOf(offset - 1) + 1 : rawOf(offset);
    raw = std::min(raw, source.Raw.size());
    // The search starts one byte back, so a position on a line feed belongs to the line that the
    // line feed ends.
    const std::size_t lineStart = source.Raw.rfind('\n', raw == 0 ? 0 : raw - 1);
    const std::size_t begin =
        (lineStart == std::string::npos || (raw == 0 && source.Raw[0] != '\n')) ? 0 : lineStart + 1;
    std::size_t end = source.Raw.find('\n', begin);
    if (end == std::string::npos)
        end = source.Raw.size();
    finding.Line =
        1 + static_cast<int>(std::count(source.Raw.begin(),
                                        source.Raw.begin() + static_cast<long>(begin), '\n'));
    // Columns count bytes, with a tab as one.
    finding.Column = 1 + static_cast<int>(raw - begin);
    finding.SourceLine = source.Raw.substr(begin, end - begin);
    if (!finding.SourceLine.empty() && finding.SourceLine.back() == '\r')
        finding.SourceLine.pop_back();
}

// Escapes the quote, the backslash and control bytes below 0x20. Bytes of 0x80 and above pass
// unchanged, so UTF-8 text stays as written.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace

// Raw and Text are the same, and RawOffsets stays empty, so Place uses offsets as they are.
TSkinSource TSkinSource::FromText(std::string name, std::string text) {
    TSkinSource source;
    source.Name = std::move(name);
    source.Raw = text;
    source.Text = std::move(text);
    return source;
}

// RawOffsets[i] is the raw index of the i-th byte of Text. The loop must drop exactly the bytes
// RemoveLineFeedsAndTabs drops, '\n' and '\t', or every later place drifts. Carriage returns are
// kept in both texts.
TSkinSource TSkinSource::FromFile(std::string name, std::string raw) {
    TSkinSource source;
    source.Name = std::move(name);
    source.Text = raw;
    RemoveLineFeedsAndTabs(source.Text);
    source.RawOffsets.reserve(source.Text.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (raw[i] != '\n' && raw[i] != '\t')
            source.RawOffsets.push_back(i);
    // Moved only after the loop has finished reading it.
    source.Raw = std::move(raw);
    return source;
}

// Checks text that has no file name and no removed bytes, with the default options.
std::vector<TFinding> CheckSkin(std::string_view text) {
    return CheckSkin(TSkinSource::FromText("", std::string(text)));
}

std::vector<TFinding> CheckSkin(const TSkinSource& source, const TCheckOptions& options) {
    TPositions positions;
    TChecker checker(positions, options);
    std::string_view text = source.Text;
    // Parsing stops at the first zero byte, and that byte's offset places the warning.
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) {
        checker.Report(zero, TFinding::Warning,
                       "the document holds a zero byte: nothing after it is read");
        text = text.substr(0, zero);
    }
    // Empty text is never parsed. A parse failure is placed at the parser's first error, or left
    // unplaced when none was recorded.
    const TXmlDocumentPtr doc = text.empty() ? nullptr : ParseSkinText(text, &positions);
    if (text.empty()) {
        checker.Report(std::string::npos, TFinding::Error,
                       "the document is empty: the launcher builds the window from defaults only");
    } else if (!doc) {
        const std::size_t offset =
            positions.Errors.empty() ? std::string::npos : positions.Errors.front().Offset;
        // The parser stands after what it could not take: a removed line
        // feed must not carry the place to the next written line.
        checker.ReportAfter(offset, TFinding::Error,
                            "the document is not well-formed (" +
                                (positions.Errors.empty() ? std::string("malformed")
                                                          : positions.Errors.front().Message) +
                                "): the launcher uses every default");
    } else {
        std::vector<const xmlNode*> masters, skins;
        FindRoots(xmlDocGetRootElement(doc.get()), masters, skins);
        if (skins.empty()) {
            // Placed at the first MASTER, or at the document's root element when there is none.
            checker.Report(masters.empty() ? xmlDocGetRootElement(doc.get()) : masters.front(),
                           TFinding::Error,
                           "no LURVIKA element directly inside a MASTER element: the "
                           "launcher builds the window from defaults only");
        } else {
            if (skins.size() > 1)
                checker.Report(skins[1], TFinding::Warning,
                               "a second LURVIKA element: items are counted over all of them, "
                               "and for each value the last one in the document counts");
            // All skins share one checker, so accelerator and cache-name clashes are found across
            // them.
            for (const xmlNode* skin : skins)
                checker.CheckChildren(skin, Format(), "LURVIKA");
        }
    }
    // Adding 1 wraps npos to 0, so unplaced findings come first. The stable sort keeps the order
    // of discovery among findings at the same offset.
    std::stable_sort(checker.Findings.begin(), checker.Findings.end(),
                     [](const auto& a, const auto& b) {
                         return a.Offset + 1 < b.Offset + 1; // no place first
                     });
    std::vector<TFinding> findings;
    for (auto& raw : checker.Findings) {
        TFinding finding;
        finding.Severity = raw.Severity;
        finding.Message = std::move(raw.Message);
        Place(source, raw.Offset, raw.AfterPrevious, finding);
        findings.push_back(std::move(finding));
    }
    return findings;
}

// Every finding that is not an Error counts as a warning. For example, one error and no warnings
// give "1 error, 0 warnings".
std::string SummarizeFindings(const std::vector<TFinding>& findings) {
    const auto errors = std::count_if(findings.begin(), findings.end(), [](const TFinding& f) {
        return f.Severity == TFinding::Error;
    });
    const auto warnings = static_cast<long>(findings.size()) - errors;
    const auto count = [](long n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return count(errors, "error") + ", " + count(warnings, "warning");
}

// Writes "file:line:column: error: message". The place, the source line and the caret appear only
// when Line is above 0.
std::string FormatFinding(std::string_view file, const TFinding& finding) {
    std::string out(file);
    if (finding.Line > 0)
        out += ":" + std::to_string(finding.Line) + ":" + std::to_string(finding.Column);
    out += finding.Severity == TFinding::Error ? ": error: " : ": warning: ";
    out += finding.Message + "\n";
    if (finding.Line > 0) {
        out += finding.SourceLine + "\n";
        // The caret stands under the column: tabs before it are kept, so
        // that it lines up however wide the terminal draws them.
        for (int i = 0; i + 1 < finding.Column; ++i)
            out += static_cast<std::size_t>(i) < finding.SourceLine.size() &&
                           finding.SourceLine[static_cast<std::size_t>(i)] == '\t'
                       ? '\t'
                       : ' ';
        out += "^\n";
    }
    return out;
}

// Writes one object: the file, the source, each finding's line, column, severity and message, and
// the error and warning counts. Line and column are written for unplaced findings too.
std::string FindingsAsJson(std::string_view file, std::string_view source,
                           const std::vector<TFinding>& findings) {
    std::string out = "{\n  \"file\": " + JsonString(file) +
                      ",\n  \"source\": " + JsonString(source) + ",\n  \"findings\": [";
    int errors = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const TFinding& f = findings[i];
        errors += f.Severity == TFinding::Error;
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"line\": " + std::to_string(f.Line) +
               ", \"column\": " + std::to_string(f.Column) +
               ", \"severity\": " + (f.Severity == TFinding::Error ? "\"error\"" : "\"warning\"") +
               ", \"message\": " + JsonString(f.Message) + "}";
    }
    // A non-empty list closes on its own indented line. An empty one prints as "[]".
    out += std::string(findings.empty() ? "" : "\n  ") +
           "],\n  \"errors\": " + std::to_string(errors) +
           ",\n  \"warnings\": " + std::to_string(static_cast<int>(findings.size()) - errors) +
           "\n}\n";
    return out;
}

} // namespace lurvika
