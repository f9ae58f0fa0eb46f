#include "skin/FunctionsXml.h"

#include "platform/rtl/IntegerSyntax.h"
#include "skin/SkinSchema.h"

#include <algorithm>
#include <climits>
#include <libxml/parser.h>
#include <libxml/xpathInternals.h>
#include <string>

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

} // namespace

struct TXmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct TXPathContextDeleter {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};

// A parsed skin document with its one XPath context.
class TParsedDocument {
public:
    // Null when there is no document with a root element to query.
    static std::shared_ptr<TParsedDocument> Parse(std::string_view text) {
        text = text.substr(0, text.find('\0'));
        if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
            return nullptr;
        xmlInitParser();
        // Blank text between elements is dropped. No network and no external
        // DTD or entity is ever fetched; libxml2's expansion limits stay on.
        std::unique_ptr<xmlDoc, TXmlDocDeleter> doc(
            xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                          XML_PARSE_NOBLANKS | XML_PARSE_NONET));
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

    TParsedDocument(std::unique_ptr<xmlDoc, TXmlDocDeleter> doc, xmlNode* root,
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
        const std::string name(kSkinRootVariable);
        FSkinRootsBound =
            xmlXPathRegisterVariable(FContext.get(), reinterpret_cast<const xmlChar*>(name.c_str()),
                                     roots.release()) == 0;
    }

    std::unique_ptr<xmlDoc, TXmlDocDeleter> FDoc;
    xmlNode* FRoot;
    std::unique_ptr<xmlXPathContext, TXPathContextDeleter> FContext;
    bool FSkinRootsBound = false;
};

namespace {

// The parsed form of the last text asked about. The window build asks a few
// dozen questions per item of the same text; parsing it once instead of per
// question is what keeps large skins quick to show.
struct TDocumentCache {
    bool Valid = false;
    std::string Text;
    std::shared_ptr<TParsedDocument> Document;
};

TDocumentCache& DocumentCache() {
    thread_local TDocumentCache cache;
    return cache;
}

std::shared_ptr<TParsedDocument> ParsedDocumentOf(std::string_view text) {
    TDocumentCache& cache = DocumentCache();
    if (!cache.Valid || cache.Text != text) {
        cache.Document = TParsedDocument::Parse(text);
        cache.Text.assign(text);
        cache.Valid = true;
    }
    return cache.Document;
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

TColor XmlGetColor(std::string_view text, std::string_view expression, TColor defaultValue) {
    const AnsiString value = XmlGetText(text, expression);
    if (value.empty())
        return defaultValue;
    // Blue first: a text one digit short gives a one-digit blue, one shorter
    // still fails on the blue pair.
    const std::int32_t blue = ColorComponent(Copy(value, 5, 2));
    const std::int32_t green = ColorComponent(Copy(value, 3, 2));
    const std::int32_t red = ColorComponent(Copy(value, 1, 2));
    return RGB(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(blue));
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
