#include "tools/check/SkinCheck.h"

#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntegerSyntax.h"
#include "skin/SkinSchema.h"

#include <algorithm>
#include <climits>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <memory>

namespace lurvika {

namespace s = schema;

namespace {

enum class TKind { Container, Text, Int, Flag, Bool, Color, Picture, Png, Style, StartMode };

// What the launcher reads at one element, and its default in words.
struct TRule {
    TKind Kind = TKind::Container;
    std::string Default;
    bool Item = false; // a numbered list item: repeats are separate items
    std::map<std::string, TRule, std::less<>> Children;
};

std::string_view Strip(std::string_view path, std::string_view prefix, std::string_view suffix) {
    if (path.starts_with(prefix))
        path.remove_prefix(prefix.size());
    if (path.ends_with(suffix))
        path.remove_suffix(suffix.size());
    return path;
}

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

constexpr std::string_view kRoot = "//MASTER/LURVIKA/";
constexpr std::string_view kText = "/text()";
constexpr std::string_view kItemPrefix = "]/";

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
    Add(font, Strip(s::kFontStyles, "/", ""), TKind::Style).Item = true;
}

// The format's elements, from the same expressions the launcher asks.
const TRule& Format() {
    static const TRule format = [] {
        TRule root;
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
        AddPlacement(*value(s::kBackgroundImage, TKind::Container));
        value(s::kButtonCloseLabel.Path, TKind::Text);
        value(s::kButtonCloseHint.Path, TKind::Text);
        value(s::kButtonCloseImage.Path, TKind::Png);
        value(s::kButtonCloseVisible.Path, TKind::Flag, "on");
        AddPlacement(*value(s::kButtonClose, TKind::Container));

        const auto item = [&](std::string_view list) -> TRule& {
            TRule& rule = *value(list, TKind::Container);
            rule.Item = true;
            AddPlacement(rule);
            return rule;
        };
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
        field(link, s::kLinkCommand.Path, TKind::Text);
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

std::string Name(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

class TChecker {
public:
    std::vector<TFinding> Findings;

    void Report(const xmlNode* node, TFinding::TSeverity severity, std::string message) {
        Findings.push_back(
            {node ? static_cast<int>(xmlGetLineNo(node)) : 0, severity, std::move(message)});
    }

    void CheckChildren(const xmlNode* element, const TRule& rule, const std::string& path) {
        std::map<std::string, int> seen;
        for (const xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = Name(child);
            const std::string childPath = path + "/" + name;
            const auto known = rule.Children.find(name);
            if (known == rule.Children.end()) {
                Unknown(child, rule, childPath);
                continue;
            }
            if (!known->second.Item && ++seen[name] == 2)
                Report(child, TFinding::Warning,
                       childPath + " appears more than once: for each value the last one counts");
            if (known->second.Kind == TKind::Container)
                CheckChildren(child, known->second, childPath);
            else
                CheckValue(child, known->second, childPath);
        }
    }

private:
    void Unknown(const xmlNode* node, const TRule& parent, const std::string& path) {
        const std::string name = Name(node);
        std::string hint;
        const std::string upper = UpperCaseAscii(name);
        if (upper != name && parent.Children.contains(upper))
            hint = ": element names are upper case, write " + upper;
        else if (upper == "BOTTOM" && parent.Children.contains("BOTTON"))
            hint = ": the format spells it BOTTON";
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

    void CheckValue(const xmlNode* node, const TRule& rule, const std::string& path) {
        int textNodes = 0;
        const std::string text = LastText(node, &textNodes);
        if (textNodes > 1)
            Report(node, TFinding::Warning,
                   path + " has its text split by a comment or an element: only \"" + text +
                       "\", after the last split, is read");
        for (const xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                Report(child, TFinding::Warning,
                       path + "/" + Name(child) + " is not part of the skin format and is ignored");
        if (text.empty())
            return;
        std::int32_t number = 0;
        const bool isInt = TryStrToInt(text, number);
        switch (rule.Kind) {
        case TKind::Int:
            if (!isInt)
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" is not an integer" +
                           (path.ends_with("/RIGHT") || path.ends_with("/BOTTON")
                                ? ": the control is put flush with that edge"
                                : ": the default " + rule.Default + " is used"));
            break;
        case TKind::StartMode:
            if (!isInt)
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" is not an integer: 0 is used");
            else if (number < 0 || number > 2)
                Report(node, TFinding::Warning,
                       path + " " + text + " starts nothing: use 0 or 2 (start) or 1 (wait)");
            break;
        case TKind::Style:
            if (!isInt || (number & 0xFF) > 3)
                Report(node, TFinding::Warning,
                       path + " \"" + text +
                           "\" adds no style: 0 bold, 1 italic, 2 underline, 3 strikeout");
            break;
        case TKind::Flag:
            if (text != "1" && text != "0")
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" counts as off: only \"1\" turns it on");
            break;
        case TKind::Bool:
            if (text != "1" && text != "0")
                Report(node, TFinding::Warning,
                       path + " \"" + text + "\" is neither \"1\" nor \"0\": the default " +
                           rule.Default + " is used");
            break;
        case TKind::Color:
            CheckColor(node, path, text);
            break;
        case TKind::Picture:
            CheckPictureName(node, path, text);
            break;
        case TKind::Png:
        case TKind::Text:
        case TKind::Container:
            break;
        }
    }

    void CheckColor(const xmlNode* node, const std::string& path, const std::string& text) {
        const auto pair = [&](std::size_t at) {
            return "$" + (at < text.size() ? text.substr(at, 2) : std::string());
        };
        for (std::size_t at : {4u, 2u, 0u}) {
            std::int32_t ignored = 0;
            if (!TryStrToInt(pair(at), ignored)) {
                Report(
                    node, TFinding::Error,
                    path + " \"" + text +
                        "\" is not a colour RRGGBB: the launcher stops building the window here");
                return;
            }
        }
    }

    void CheckPictureName(const xmlNode* node, const std::string& path, const std::string& text) {
        const std::size_t sep = text.find_last_of("\\/");
        const std::string name = sep == std::string::npos ? text : text.substr(sep + 1);
        const std::size_t dot = name.rfind('.');
        std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        static const char* const known[] = {"bmp",  "ico", "wmf", "emf", "jpg",
                                            "jpeg", "png", "gif", "ani"};
        if (std::find(std::begin(known), std::end(known), ext) == std::end(known))
            Report(node, TFinding::Error,
                   path + " \"" + text + "\" has no picture extension the launcher reads (" +
                       "bmp, ico, wmf, emf, jpg, jpeg, png, gif, ani): if it resolves, the "
                       "launcher stops building the window there");
    }
};

void CollectParseError(void* user, xmlErrorPtr error) {
    auto& checker = *static_cast<TChecker*>(user);
    if (error == nullptr || error->level < XML_ERR_ERROR)
        return;
    std::string message = error->message ? error->message : "malformed";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    checker.Findings.push_back(
        {error->line, TFinding::Error,
         "the document is not well-formed (" + message + "): the launcher uses every default"});
}

struct TDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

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

} // namespace

std::vector<TFinding> CheckSkin(std::string_view text) {
    TChecker checker;
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + zero, '\n'));
        checker.Findings.push_back(
            {line, TFinding::Warning, "the document holds a zero byte: nothing after it is read"});
        text = text.substr(0, zero);
    }
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        checker.Findings.push_back({0, TFinding::Error, "the document is empty"});
        return checker.Findings;
    }
    xmlInitParser();
    xmlSetStructuredErrorFunc(&checker, &CollectParseError);
    const std::unique_ptr<xmlDoc, TDocDeleter> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                      XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc)
        return checker.Findings;

    std::vector<const xmlNode*> masters, skins;
    FindRoots(xmlDocGetRootElement(doc.get()), masters, skins);
    if (skins.empty()) {
        checker.Findings.push_back(
            {masters.empty() ? 0 : static_cast<int>(xmlGetLineNo(masters.front())), TFinding::Error,
             "no LURVIKA element directly inside a MASTER element: the "
             "launcher builds the window from defaults only"});
        return checker.Findings;
    }
    if (skins.size() > 1)
        checker.Report(skins[1], TFinding::Warning,
                       "a second LURVIKA element: items are counted over all of them, and for "
                       "each value the last one in the document counts");
    for (const xmlNode* skin : skins)
        checker.CheckChildren(skin, Format(), "LURVIKA");
    std::stable_sort(checker.Findings.begin(), checker.Findings.end(),
                     [](const TFinding& a, const TFinding& b) { return a.Line < b.Line; });
    return checker.Findings;
}

} // namespace lurvika
