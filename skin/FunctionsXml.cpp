#include "skin/FunctionsXml.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntegerSyntax.h"
#include "skin/SkinSchema.h"

#include <algorithm>
#include <climits>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xpathInternals.h>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lurvika {

namespace {

// Every question the launcher asks begins with the skin's root path, whose
// leading "//" makes libxml2 walk the whole document. The nodes it selects
// are found once per document and bound to this variable; an expression
// that begins with the root path followed by "/" or nothing is then asked
// from the variable instead. XPath gives the same node-set either way: the
// rest of the path is applied to the same context nodes in the same order.
constexpr std::string_view kSkinRootPath = schema::kRootPath;
constexpr std::string_view kSkinRootVariable = "lurvikaSkinRoots";

// An item's values are asked as the root path, "/NAME[n]" and the value's
// own path. libxml2 answers "NAME[n]" by walking the list from its first
// element, which makes building a list of N items cost N squared; the
// elements of each name are therefore listed once per document and the n-th
// one bound to this variable for the question.
constexpr std::string_view kSkinItemVariable = "lurvikaSkinItem";

// "/NAME[n]" at the start of `rest`, followed by nothing or by "/": the
// name, n and what follows. Anything else (another axis, a prefix, a
// predicate that is not a plain number) is left to libxml2.
struct TItemStep {
    std::string_view Name;
    long Position = 0;
    std::string_view Tail;
};

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::optional<TItemStep> ParseItemStep(std::string_view rest) {
    if (rest.size() < 2 || rest[0] != '/' || !IsNameStart(rest[1]))
        return std::nullopt;
    std::size_t i = 1;
    while (i < rest.size() && IsNameChar(rest[i]))
        ++i;
    TItemStep step;
    step.Name = rest.substr(1, i - 1);
    if (i >= rest.size() || rest[i] != '[')
        return std::nullopt;
    const std::size_t digits = ++i;
    // Nine digits at most, so that the number always fits; longer ones are
    // libxml2's to read.
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i - digits < 9)
        step.Position = step.Position * 10 + (rest[i++] - '0');
    if (i == digits || i >= rest.size() || rest[i] != ']')
        return std::nullopt;
    step.Tail = rest.substr(i + 1);
    if (!step.Tail.empty() && step.Tail.front() != '/')
        return std::nullopt;
    return step;
}

} // namespace

namespace {

struct TParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The observer of the parse in progress, reached from libxml2's callbacks
// through the parser context's private pointer.
TParseObserver* ObserverOf(void* parserContext) {
    return static_cast<TParseObserver*>(static_cast<xmlParserCtxt*>(parserContext)->_private);
}

void StartElementObserved(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                          const xmlChar* URI, int nb_namespaces, const xmlChar** namespaces,
                          int nb_attributes, int nb_defaulted, const xmlChar** attributes) {
    xmlSAX2StartElementNs(ctx, localname, prefix, URI, nb_namespaces, namespaces, nb_attributes,
                          nb_defaulted, attributes);
    auto* parser = static_cast<xmlParserCtxt*>(ctx);
    if (parser->node == nullptr || parser->input == nullptr)
        return;
    // The parser stands at the end of the start tag, before its ">" or "/>":
    // an attribute value may hold ">" but never "<", so the tag's "<" is the
    // last one before here and its ">" the first one after.
    const std::string_view parsed(
        reinterpret_cast<const char*>(parser->input->base),
        static_cast<std::size_t>(parser->input->end - parser->input->base));
    const auto here = static_cast<std::size_t>(parser->input->cur - parser->input->base);
    const std::size_t open = parsed.rfind('<', here);
    const std::size_t close = parsed.find('>', here);
    // Offsets in the parser's buffer equal offsets in the text for UTF-8
    // texts; for a text in another encoding they are shifted by the
    // consumed difference.
    const long consumed = xmlByteConsumed(parser);
    const long shift = consumed < 0 ? 0 : consumed - static_cast<long>(here);
    ObserverOf(ctx)->OnElement(parser->node, open == std::string_view::npos ? 0 : open + shift,
                               close == std::string_view::npos ? parsed.size() + shift
                                                               : close + 1 + shift);
}

void ErrorObserved(void* ctx, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxt*>(ctx);
    if (error == nullptr || parser == nullptr || parser->_private == nullptr)
        return;
    const long consumed = xmlByteConsumed(parser);
    ObserverOf(ctx)->OnError(*error, consumed < 0 ? 0 : static_cast<std::size_t>(consumed));
}

} // namespace

TXmlDocumentPtr ParseSkinText(std::string_view text, TParseObserver* observer) {
    text = text.substr(0, text.find('\0'));
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    xmlInitParser();
    const std::unique_ptr<xmlParserCtxt, TParserContextDeleter> parser(xmlNewParserCtxt());
    if (!parser)
        return nullptr;
    parser->_private = observer;
    // Errors never reach libxml2's default output: the launcher tells them
    // through its own diagnostics, the checker as findings.
    parser->sax->serror = &ErrorObserved;
    if (observer != nullptr)
        parser->sax->startElementNs = &StartElementObserved;
    // Blank text between elements is dropped. No network and no external
    // DTD or entity is ever fetched; libxml2's expansion limits stay on.
    return TXmlDocumentPtr(xmlCtxtReadMemory(parser.get(), text.data(),
                                             static_cast<int>(text.size()), nullptr, nullptr,
                                             XML_PARSE_NOBLANKS | XML_PARSE_NONET));
}

std::optional<std::string> DescribeDocumentProblem(std::string_view text) {
    if (text.substr(0, text.find('\0')).empty())
        return std::string(text.empty() ? "is empty" : "begins with a zero byte");
    if (CreateXPathContext(text)) {
        if (XmlGetCount(text, schema::kRootPath) > 0)
            return std::nullopt;
        return "has no LURVIKA element directly inside a MASTER element";
    }
    class TFirstError : public TParseObserver {
    public:
        std::string Message;
        void OnElement(xmlNode*, std::size_t, std::size_t) override {}
        void OnError(const xmlError& error, std::size_t offset) override {
            if (!Message.empty() || error.level < XML_ERR_ERROR)
                return;
            Message = error.message != nullptr ? error.message : "malformed";
            while (!Message.empty() && (Message.back() == '\n' || Message.back() == ' '))
                Message.pop_back();
            Message += " (at byte " + std::to_string(offset) + ")";
        }
    } firstError;
    if (ParseSkinText(text, &firstError))
        return "has no root element";
    return "is not well-formed: " +
           (firstError.Message.empty() ? std::string("no document") : firstError.Message);
}

struct TXPathContextDeleter {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};

// A parsed skin document with its one XPath context.
class TParsedDocument {
public:
    // Null when there is no document with a root element to query.
    static std::shared_ptr<TParsedDocument> Parse(std::string_view text) {
        TXmlDocumentPtr doc = ParseSkinText(text, nullptr);
        if (!doc)
            return nullptr;
        xmlNode* root = xmlDocGetRootElement(doc.get());
        if (root == nullptr)
            return nullptr;
        std::unique_ptr<xmlXPathContext, TXPathContextDeleter> context(
            xmlXPathNewContext(doc.get()));
        if (!context)
            return nullptr;
        return std::make_shared<TParsedDocument>(std::move(doc), root, std::move(context));
    }

    TParsedDocument(std::unique_ptr<xmlDoc, TXmlDocumentDeleter> doc, xmlNode* root,
                    std::unique_ptr<xmlXPathContext, TXPathContextDeleter> context)
        : FDoc(std::move(doc)), FRoot(root), FContext(std::move(context)) {
        BindSkinRoots();
    }

    TXPathObjectPtr Evaluate(std::string_view expression) {
        // As fresh for every question: from the root, outside any predicate.
        FContext->node = FRoot;
        FContext->contextSize = -1;
        FContext->proximityPosition = -1;
        std::string expr;
        const std::string_view rest =
            expression.substr(std::min(expression.size(), kSkinRootPath.size()));
        if (FSkinRootsBound && expression.starts_with(kSkinRootPath) &&
            (rest.empty() || rest.front() == '/')) {
            const std::optional<TItemStep> item =
                FItemsIndexed ? ParseItemStep(rest) : std::nullopt;
            if (item && BindItem(*item))
                expr.append("$").append(kSkinItemVariable).append(item->Tail);
            else
                expr.append("$").append(kSkinRootVariable).append(rest);
        } else {
            expr.assign(expression);
        }
        return TXPathObjectPtr(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), FContext.get()));
    }

private:
    // Finds the nodes of the skin's root path once and binds them to the
    // variable; the context owns the bound value.
    void BindSkinRoots() {
        FContext->node = FRoot;
        TXPathObjectPtr roots(xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar*>(std::string(kSkinRootPath).c_str()), FContext.get()));
        if (!roots || roots->type != XPATH_NODESET)
            return;
        // With one root, "NAME[n]" below it is the n-th child element of that
        // name; with several it is one node per root, left to libxml2.
        xmlNode* const skinRoot = roots->nodesetval != nullptr && roots->nodesetval->nodeNr == 1
                                      ? roots->nodesetval->nodeTab[0]
                                      : nullptr;
        const std::string name(kSkinRootVariable);
        FSkinRootsBound =
            xmlXPathRegisterVariable(FContext.get(), reinterpret_cast<const xmlChar*>(name.c_str()),
                                     roots.release()) == 0;
        if (FSkinRootsBound && skinRoot != nullptr && skinRoot->type == XML_ELEMENT_NODE)
            IndexItems(skinRoot);
    }

    // The child elements of the skin root by name, in document order. A name
    // test without a prefix selects only elements in no namespace, so only
    // those are listed.
    void IndexItems(xmlNode* skinRoot) {
        for (xmlNode* child = skinRoot->children; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && child->ns == nullptr)
                FItems[reinterpret_cast<const char*>(child->name)].push_back(child);
        }
        FItemsIndexed = true;
    }

    // Binds the item variable to the node that the step selects, or to no
    // node when the list is shorter (or n is 0).
    bool BindItem(const TItemStep& step) {
        xmlNode* node = nullptr;
        FItemKey.assign(step.Name);
        if (const auto found = FItems.find(FItemKey);
            found != FItems.end() && step.Position >= 1 &&
            static_cast<std::size_t>(step.Position) <= found->second.size())
            node = found->second[static_cast<std::size_t>(step.Position) - 1];
        xmlXPathObject* value = xmlXPathNewNodeSet(node);
        if (value == nullptr)
            return false;
        const std::string name(kSkinItemVariable);
        return xmlXPathRegisterVariable(FContext.get(),
                                        reinterpret_cast<const xmlChar*>(name.c_str()), value) == 0;
    }

    std::unique_ptr<xmlDoc, TXmlDocumentDeleter> FDoc;
    xmlNode* FRoot;
    std::unique_ptr<xmlXPathContext, TXPathContextDeleter> FContext;
    bool FSkinRootsBound = false;
    bool FItemsIndexed = false;
    std::unordered_map<std::string, std::vector<xmlNode*>> FItems;
    std::string FItemKey;
};

namespace {

// The parsed form of the last text asked about. The window build asks a few
// dozen questions per item of the same text; parsing it once instead of per
// question is what keeps large skins quick to show.
//
// The cache keeps its own copy of the text, which nobody can change. A
// question asked of that very copy (see HoldXmlDocumentText) is recognised
// by its address and length alone: while the cache holds the copy no other
// text can live at that address. Any other text is compared in full.
struct TDocumentCache {
    std::shared_ptr<const AnsiString> Text;
    std::shared_ptr<TParsedDocument> Document;

    bool Holds(std::string_view text) const {
        return Text != nullptr &&
               ((text.data() == Text->data() && text.size() == Text->size()) || *Text == text);
    }
};

TDocumentCache& DocumentCache() {
    thread_local TDocumentCache cache;
    return cache;
}

TDocumentCache& CacheOf(std::string_view text) {
    TDocumentCache& cache = DocumentCache();
    if (!cache.Holds(text)) {
        cache.Document = TParsedDocument::Parse(text);
        cache.Text = std::make_shared<const AnsiString>(text);
    }
    return cache;
}

std::shared_ptr<TParsedDocument> ParsedDocumentOf(std::string_view text) {
    return CacheOf(text).Document;
}

// A node's own character content; nodes without any (elements, attributes,
// the document, namespaces) give the empty text.
AnsiString NodeText(const xmlNode* node) {
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        if (node->content != nullptr)
            return Utf8ToAnsi(reinterpret_cast<const char*>(node->content));
        return {};
    default:
        return {};
    }
}

// Delphi-style Copy: characters from `start` (counted from 1), at most
// `count`, and fewer or none past the end of the text.
std::string_view Copy(std::string_view text, std::size_t start, std::size_t count) {
    if (start - 1 >= text.size())
        return {};
    return text.substr(start - 1, count);
}

std::int32_t ColorComponent(std::string_view pair) {
    return StrToInt("$" + std::string(pair)) & 0xFF;
}

} // namespace

TXPathContext::TXPathContext(std::shared_ptr<TParsedDocument> document)
    : FDocument(std::move(document)) {}

TXPathContext::~TXPathContext() = default;

TXPathObjectPtr TXPathContext::Evaluate(std::string_view expression) {
    return FDocument->Evaluate(expression);
}

std::unique_ptr<TXPathContext> CreateXPathContext(std::string_view text) {
    std::shared_ptr<TParsedDocument> document = ParsedDocumentOf(text);
    if (!document)
        return nullptr;
    return std::make_unique<TXPathContext>(std::move(document));
}

std::shared_ptr<const AnsiString> HoldXmlDocumentText(std::string_view text) {
    return CacheOf(text).Text;
}

void ClearXmlDocumentCache() {
    DocumentCache() = TDocumentCache{};
}

AnsiString XmlGetText(std::string_view text, std::string_view expression) {
    const std::unique_ptr<TXPathContext> context = CreateXPathContext(text);
    if (!context)
        return {};
    const TXPathObjectPtr result = context->Evaluate(expression);
    if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr ||
        result->nodesetval->nodeNr <= 0)
        return {};
    // The last node in document order wins; texts are never joined.
    const xmlNodeSet& nodes = *result->nodesetval;
    return NodeText(nodes.nodeTab[nodes.nodeNr - 1]);
}

AnsiString XmlGetString(std::string_view text, std::string_view expression,
                        std::string_view defaultValue) {
    AnsiString value = XmlGetText(text, expression);
    if (value.empty())
        value.assign(defaultValue);
    return value;
}

std::int32_t XmlGetInt(std::string_view text, std::string_view expression,
                       std::int32_t defaultValue) {
    return StrToIntDef(XmlGetText(text, expression), defaultValue);
}

bool XmlGetBool(std::string_view text, std::string_view expression, bool defaultValue) {
    const AnsiString value = XmlGetText(text, expression);
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return defaultValue;
}

TColor ColorFromText(std::string_view value) {
    // Blue first: a text one digit short gives a one-digit blue, one shorter
    // still fails on the blue pair.
    const std::int32_t blue = ColorComponent(Copy(value, 5, 2));
    const std::int32_t green = ColorComponent(Copy(value, 3, 2));
    const std::int32_t red = ColorComponent(Copy(value, 1, 2));
    return RGB(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(blue));
}

TColor XmlGetColor(std::string_view text, std::string_view expression, TColor defaultValue) {
    const AnsiString value = XmlGetText(text, expression);
    if (value.empty())
        return defaultValue;
    try {
        return ColorFromText(value);
    } catch (EConvertError& error) {
        error.SetWhere(ElementPathOf(expression));
        throw;
    }
}

std::string ElementPathOf(std::string_view expression) {
    if (expression.starts_with("//MASTER/"))
        expression.remove_prefix(9);
    else if (expression.starts_with("//"))
        expression.remove_prefix(2);
    if (expression.ends_with("/text()"))
        expression.remove_suffix(7);
    return std::string(expression);
}

std::int32_t XmlGetCount(std::string_view text, std::string_view expression) {
    const std::unique_ptr<TXPathContext> context = CreateXPathContext(text);
    if (!context)
        return 0;
    const TXPathObjectPtr result = context->Evaluate(expression);
    if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr)
        return 0;
    return result->nodesetval->nodeNr;
}

} // namespace lurvika
