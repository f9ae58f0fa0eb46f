#pragma once

#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/Color.h"

#include <cstdint>
#include <libxml/xpath.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lurvika {

class TParsedDocument;

struct TXmlDocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocumentPtr = std::unique_ptr<xmlDoc, TXmlDocumentDeleter>;

// Watches one parse of a skin text: where each element begins, and why the
// parser gave up. Offsets count bytes of the text handed to the parser.
class TParseObserver {
public:
    virtual ~TParseObserver() = default;
    // `tagStart` is the offset of the element's "<", `contentStart` that of
    // the byte after its start tag.
    virtual void OnElement(xmlNode* element, std::size_t tagStart, std::size_t contentStart) = 0;
    virtual void OnError(const xmlError& error, std::size_t offset) = 0;
};

// Parses a skin text as every query does: up to its first zero byte, blank
// text between elements dropped, nothing fetched from the network. Null when
// the text is empty or not well-formed. libxml2 prints nothing: its errors go
// to `observer`, when there is one.
TXmlDocumentPtr ParseSkinText(std::string_view text, TParseObserver* observer);

// Why a retrieved skin text gives every value its default, in words ("is
// empty", "is not well-formed: ...", "has no LURVIKA element directly inside
// a MASTER element"); nullopt when it is queried normally.
std::optional<std::string> DescribeDocumentProblem(std::string_view text);

struct TXPathObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using TXPathObjectPtr = std::unique_ptr<xmlXPathObject, TXPathObjectDeleter>;

// An XPath context over a parsed skin document, its current node the root
// element. It keeps the document alive for as long as it lives; contexts of
// one document share libxml2's context, which each evaluation resets.
class TXPathContext {
public:
    explicit TXPathContext(std::shared_ptr<TParsedDocument> document);
    ~TXPathContext();
    TXPathContext(const TXPathContext&) = delete;
    TXPathContext& operator=(const TXPathContext&) = delete;

    // Evaluates `expression` from the root element; null when libxml2 cannot
    // compile or evaluate it.
    TXPathObjectPtr Evaluate(std::string_view expression);

private:
    std::shared_ptr<TParsedDocument> FDocument;
};

// Parses a skin document text (up to its first zero byte) and gives a context
// over it, or null when the text is empty, not well-formed or has no root
// element. The parsed form of the most recent text is kept, so asking many
// questions of one unchanged text parses it once.
std::unique_ptr<TXPathContext> CreateXPathContext(std::string_view text);

// An unchangeable copy of `text` that the queries recognise without reading
// it: a caller that asks many questions of one text (the window build) asks
// them of this copy, so that each finds the kept parsed document at once
// however long the text is. Equal to `text` in every character.
std::shared_ptr<const AnsiString> HoldXmlDocumentText(std::string_view text);

// Forgets the kept parsed document; the next query parses afresh.
void ClearXmlDocumentCache();

// The text of the last node that `expression` selects, in document order, in
// the ANSI code page; empty when nothing is selected or the last node has no
// character content of its own (an element, for instance).
AnsiString XmlGetText(std::string_view text, std::string_view expression);

// XmlGetText, or `defaultValue` when that is empty.
AnsiString XmlGetString(std::string_view text, std::string_view expression,
                        std::string_view defaultValue);

// XmlGetText read by the integer syntax, or `defaultValue` when it is empty
// or not a valid integer.
std::int32_t XmlGetInt(std::string_view text, std::string_view expression,
                       std::int32_t defaultValue);

// True for exactly "1", false for exactly "0", otherwise `defaultValue`.
bool XmlGetBool(std::string_view text, std::string_view expression, bool defaultValue);

// A colour text RRGGBB as XmlGetColor reads it: blue from characters 5-6,
// green from 3-4, red from 1-2, each pair as hexadecimal; a pair that is
// empty or not hexadecimal raises EConvertError.
TColor ColorFromText(std::string_view value);

// XmlGetText read as RRGGBB, or `defaultValue` when it is empty. A text too
// short or not hexadecimal raises EConvertError, which names the element
// (ElementPathOf the expression) as where it arose.
TColor XmlGetColor(std::string_view text, std::string_view expression, TColor defaultValue);

// An expression's element as a skin author writes it: "//MASTER/LURVIKA/
// TJVLABEL[3]/SHADOW/COLOR/text()" gives "LURVIKA/TJVLABEL[3]/SHADOW/COLOR".
std::string ElementPathOf(std::string_view expression);

// The number of nodes that `expression` selects; 0 when the document has no
// context or the result is not a node-set.
std::int32_t XmlGetCount(std::string_view text, std::string_view expression);

} // namespace lurvika
