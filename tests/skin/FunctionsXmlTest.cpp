/*
 * Tests the XmlGet functions, which answer XPath queries on a skin text. The last match in
 * document order gives the text, non-text nodes and documents that do not parse give defaults, and
 * only node-sets are counted. A parsed document is kept between calls, so FunctionsXmlTest clears
 * it before each test. Several tests check that kept answers equal a fresh parse and that texts
 * differing in content or length never share one. Two tests compare XmlGetCount and XmlGetText
 * with plain libxml2 over many expressions and documents.
 */
#include "skin/FunctionsXml.h"

#include "platform/rtl/Exceptions.h"
#include "support/ScopedLocale.h"
#include "support/SkinText.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <optional>
#include <string>

using namespace lurvika;

namespace {

// Paths under MASTER/LURVIKA that most tests query; kLabels selects elements, not text.
constexpr const char* kWidth = "//MASTER/LURVIKA/WIDTH/text()";
constexpr const char* kColor = "//MASTER/LURVIKA/BORDER/COLOR/text()";
constexpr const char* kLabels = "//MASTER/LURVIKA/TJVLABEL";

class FunctionsXmlTest : public testing::Test {
protected:
    // Every test starts without a kept document, so none sees another's.
    void SetUp() override { ClearXmlDocumentCache(); }
};

// A case for XmlGetColor, whose text is read as red, green and blue pairs of hexadecimal digits.
struct ColorCase {
    const char* name;
    const char* element;         // the BORDER/COLOR element as written, or "" for none
    std::optional<TColor> color; // nullopt: EConvertError
    const char* quoted;          // the text that the error quotes
};

class XmlGetColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(XmlGetColorTest, ReadsRedGreenBlue) {
    const ColorCase& c = GetParam();
    const std::string doc = Skin(std::string("<BORDER>") + c.element + "</BORDER>");
    // A default that no parsing case produces.
    constexpr TColor kDefault = RGB(1, 2, 3);
    if (c.color) {
        EXPECT_EQ(XmlGetColor(doc, kColor, kDefault), *c.color);
        return;
    }
    try {
        XmlGetColor(doc, kColor, kDefault);
        FAIL() << "no EConvertError";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), std::string("'") + c.quoted + "' is not a valid integer value");
    }
}

// Each pair is parsed as "$" followed by that pair, so the error quotes the failing pair. FF80
// leaves blue empty and quotes "$", #FF8000 quotes "$#F" from its first pair, and FF80 0 quotes "$
// 0". FF80A gives a one-digit blue of 10, characters after the sixth are ignored, and an absent or
// empty element gives the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlGetColorTest,
    testing::Values(
        ColorCase{"UpperCase", "<COLOR>FF8000</COLOR>", RGB(255, 128, 0), ""},
        ColorCase{"LowerCase", "<COLOR>ff8000</COLOR>", RGB(255, 128, 0), ""},
        ColorCase{"FiveDigitsGiveOneDigitBlue", "<COLOR>FF80A</COLOR>", RGB(255, 128, 10), ""},
        ColorCase{"CharactersAfterSixthIgnored", "<COLOR>FF8000FF</COLOR>", RGB(255, 128, 0), ""},
        ColorCase{"Mixed", "<COLOR>3366cC</COLOR>", RGB(0x33, 0x66, 0xCC), ""},
        ColorCase{"Absent", "", RGB(1, 2, 3), ""},
        ColorCase{"EmptyElement", "<COLOR></COLOR>", RGB(1, 2, 3), ""},
        ColorCase{"FourDigits", "<COLOR>FF80</COLOR>", std::nullopt, "$"},
        ColorCase{"HashPrefix", "<COLOR>#FF8000</COLOR>", std::nullopt, "$#F"},
        ColorCase{"BadGreen", "<COLOR>FFG000</COLOR>", std::nullopt, "$G0"},
        ColorCase{"BlankInBlue", "<COLOR>FF80 0</COLOR>", std::nullopt, "$ 0"}),
    [](const testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST_F(FunctionsXmlTest, BooleansAcceptExactlyZeroAndOne) {
    struct {
        const char* text;
        std::optional<bool> value;
    } const cases[] = {{"1", true}, {"0", false}, {"true", {}}, {"01", {}},
                       {" 1", {}},  {"1 ", {}},   {"yes", {}},  {"", {}}};
    for (const auto& c : cases) {
        const std::string doc = Skin(std::string("<FLAG>") + c.text + "</FLAG>");
        // Every text but exactly "1" or "0" gives the default, tried with both defaults so that
        // neither value can pass by chance.
        for (bool def : {false, true}) {
            EXPECT_EQ(XmlGetBool(doc, "//MASTER/LURVIKA/FLAG/text()", def), c.value.value_or(def))
                << "text '" << c.text << "', default " << def;
        }
    }
}

TEST_F(FunctionsXmlTest, IntegersUseTheSyntaxAndFallBackToTheDefault) {
    struct {
        const char* text;
        std::int32_t value;
    } const cases[] = {{" 42", 42}, {"+42", 42},        {"42 ", -5}, {"$1F", 31},
                       {"x1f", 31}, {"2147483648", -5}, {"", -5},    {"-2147483648", INT32_MIN}};
    // Same syntax as StrToIntDef: a leading blank and hex prefixes pass, while a trailing blank,
    // 2147483648 or an empty text gives -5.
    for (const auto& c : cases)
        EXPECT_EQ(XmlGetInt(Skin(std::string("<WIDTH>") + c.text + "</WIDTH>"), kWidth, -5),
                  c.value)
            << "text '" << c.text << "'";
}

TEST_F(FunctionsXmlTest, CountsOnlyNodeSets) {
    const std::string doc = Skin("<TJVLABEL/><WIDTH>1</WIDTH><TJVLABEL/><TJVLABEL>x</TJVLABEL>");
    // Three TJVLABEL elements, with and without content; the WIDTH between them is not counted.
    EXPECT_EQ(XmlGetCount(doc, kLabels), 3);
    EXPECT_EQ(XmlGetCount(doc, "//MASTER/LURVIKA/TTBXLINK2"), 0);
    EXPECT_EQ(XmlGetCount(doc, "//MASTER/LURVIKA/TJVLABEL[["), 0);      // syntax error
    EXPECT_EQ(XmlGetCount(doc, "count(//MASTER/LURVIKA/TJVLABEL)"), 0); // a number
    EXPECT_EQ(XmlGetCount(doc, "string(//MASTER/LURVIKA/WIDTH)"), 0);   // a string
}

TEST_F(FunctionsXmlTest, LastMatchInDocumentOrderWins) {
    // Both WIDTH texts match, and the later one, 900, is taken.
    EXPECT_EQ(XmlGetInt(Skin("<WIDTH>800</WIDTH><WIDTH>900</WIDTH>"), kWidth, 0), 900);
    // A comment splits the text in two; only the part after it counts.
    EXPECT_EQ(XmlGetText(Skin("<WIDTH>12<!-- note -->34</WIDTH>"), kWidth), "34");
    // A child element splits it too.
    EXPECT_EQ(XmlGetText(Skin("<WIDTH>12<B>x</B>34</WIDTH>"), kWidth), "34");
}

TEST_F(FunctionsXmlTest, TwoLurvikaElementsMergeByLastMatch) {
    const std::string doc =
        "<MASTER>"
        "<LURVIKA><TJVLABEL><CAPTION>a1</CAPTION><ANGLE>10</ANGLE></TJVLABEL>"
        "<TJVLABEL><CAPTION>a2</CAPTION></TJVLABEL></LURVIKA>"
        "<LURVIKA><TJVLABEL><CAPTION>b1</CAPTION></TJVLABEL><TJVLABEL/></LURVIKA>"
        "</MASTER>";
    EXPECT_EQ(XmlGetCount(doc, kLabels), 4);
    // [1] picks the first label of each LURVIKA, so two nodes match and b1, later in the document,
    // wins.
    EXPECT_EQ(XmlGetText(doc, "//MASTER/LURVIKA/TJVLABEL[1]/CAPTION/text()"), "b1");
    // Only the first LURVIKA's first label has an ANGLE, so it is the single match and gives 10.
    EXPECT_EQ(XmlGetInt(doc, "//MASTER/LURVIKA/TJVLABEL[1]/ANGLE/text()", 0), 10);
    // The second LURVIKA's second label has no CAPTION, so a2 is the only match.
    EXPECT_EQ(XmlGetText(doc, "//MASTER/LURVIKA/TJVLABEL[2]/CAPTION/text()"), "a2");
    // Neither LURVIKA has a third label, so the default comes back.
    EXPECT_EQ(XmlGetString(doc, "//MASTER/LURVIKA/TJVLABEL[3]/CAPTION/text()", "d"), "d");
}

TEST_F(FunctionsXmlTest, NodesWithoutOwnTextGiveTheEmptyText) {
    const std::string doc = Skin("<WIDTH a=\"5\">7</WIDTH>");
    // An element node gives no text even though it has a text child, and XmlGetInt then takes its
    // default.
    EXPECT_EQ(XmlGetText(doc, "//MASTER/LURVIKA/WIDTH"), "");
    EXPECT_EQ(XmlGetInt(doc, "//MASTER/LURVIKA/WIDTH", 3), 3);
    // Attributes, the document node and namespace nodes give the empty text too.
    EXPECT_EQ(XmlGetText(doc, "//MASTER/LURVIKA/WIDTH/@a"), "");
    EXPECT_EQ(XmlGetText(doc, "/"), "");
    EXPECT_EQ(XmlGetText(doc, "//namespace::*"), "");
    // A CDATA section counts as text.
    EXPECT_EQ(XmlGetText(Skin("<WIDTH><![CDATA[64]]></WIDTH>"), kWidth), "64");
}

TEST_F(FunctionsXmlTest, WhereTheRootPathIsFound) {
    // MASTER may sit at any depth; LURVIKA must be its child; names are case-sensitive.
    EXPECT_EQ(XmlGetInt("<A><B>" + Skin("<WIDTH>5</WIDTH>") + "</B></A>", kWidth, 0), 5);
    EXPECT_EQ(XmlGetInt("<MASTER><X><LURVIKA><WIDTH>5</WIDTH></LURVIKA></X></MASTER>", kWidth, 0),
              0);
    EXPECT_EQ(XmlGetInt("<master><lurvika><width>5</width></lurvika></master>", kWidth, 0), 0);
}

TEST_F(FunctionsXmlTest, DocumentsWithoutContextGiveDefaults) {
    // Parsing ends at the zero byte, leaving LURVIKA and MASTER unclosed, so the document is not
    // well-formed and every value takes its default.
    const std::string zeroBeforeEnd =
        std::string("<MASTER><LURVIKA><WIDTH>5</WIDTH>") + '\0' + "</LURVIKA></MASTER>";
    for (const std::string& doc :
         {std::string(), std::string("not xml"), std::string("<MASTER><LURVIKA>"),
          std::string("<MASTER></LURVIKA>"), zeroBeforeEnd}) {
        EXPECT_EQ(XmlGetInt(doc, kWidth, 7), 7) << doc;
        EXPECT_EQ(XmlGetString(doc, kWidth, "d"), "d") << doc;
        EXPECT_EQ(XmlGetColor(doc, kColor, 9), 9u) << doc;
        EXPECT_EQ(XmlGetCount(doc, "//MASTER"), 0) << doc;
    }
}

TEST_F(FunctionsXmlTest, TextAfterTheFirstZeroByteIsNotParsed) {
    // The part before the zero byte is complete, so it parses and the rest is ignored.
    const std::string doc = Skin("<WIDTH>5</WIDTH>") + '\0' + "garbage<<<";
    EXPECT_EQ(XmlGetInt(doc, kWidth, 0), 5);
}

TEST_F(FunctionsXmlTest, DocumentsOverAMillionCharactersAreReadWhole) {
    std::string body;
    while (body.size() < 1'200'000)
        body += "<TJVLABEL><CAPTION>padding padding padding</CAPTION></TJVLABEL>";
    const std::string doc = Skin(body + "<WIDTH>321</WIDTH>");
    // Keeps the test meaningful: the text must pass one million characters.
    ASSERT_GT(doc.size(), 1'000'000u);
    EXPECT_EQ(XmlGetInt(doc, kWidth, 0), 321);
}

TEST_F(FunctionsXmlTest, ExternalEntitiesAndDtdsAreNotLoaded) {
    const std::string dir = testing::TempDir();
    const std::string secretPath = dir + "lurvika_secret.txt";
    const std::string dtdPath = dir + "lurvika_skin.dtd";
    std::ofstream(secretPath) << "TOPSECRET";
    std::ofstream(dtdPath) << "<!ENTITY fromdtd \"FROMDTD\">";

    const std::string entityDoc = "<!DOCTYPE MASTER [<!ENTITY xxe SYSTEM \"file://" + secretPath +
                                  "\">]>" + Skin("<CAPTION>a&xxe;b</CAPTION>");
    // The entity is not loaded, so its reference splits the text into a and b, two text nodes, and
    // the last, b, is taken.
    EXPECT_EQ(XmlGetText(entityDoc, "//MASTER/LURVIKA/CAPTION/text()"), "b");
    EXPECT_EQ(XmlGetCount(entityDoc, "//MASTER/LURVIKA/CAPTION/text()"), 2);

    const std::string dtdDoc = "<!DOCTYPE MASTER SYSTEM \"file://" + dtdPath + "\">" +
                               Skin("<CAPTION>&fromdtd;</CAPTION>");
    // The DTD is not read, so fromdtd stays undefined and CAPTION has no text.
    EXPECT_EQ(XmlGetText(dtdDoc, "//MASTER/LURVIKA/CAPTION/text()"), "");
    // Removes both files from the gtest temporary directory.
    std::remove(secretPath.c_str());
    std::remove(dtdPath.c_str());
}

TEST_F(FunctionsXmlTest, TextsArriveInTheLocaleCodePage) {
    const std::string doc = Skin("<CAPTION>Caf\xC3\xA9</CAPTION>");
    const char* path = "//MASTER/LURVIKA/CAPTION/text()";
    {
        const ScopedLocale utf8("C.UTF-8");
        ASSERT_TRUE(utf8.Active());
        // In a UTF-8 locale the UTF-8 bytes come through unchanged.
        EXPECT_EQ(XmlGetText(doc, path), "Caf\xC3\xA9");
        // The declared encoding is honoured before the conversion.
        EXPECT_EQ(XmlGetText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                 Skin("<CAPTION>Caf\xE9</CAPTION>"),
                             path),
                  "Caf\xC3\xA9");
    }
    const ScopedLocale plain("C");
    ASSERT_TRUE(plain.Active());
    // In the C locale the character outside ASCII has no form and becomes a question mark.
    EXPECT_EQ(XmlGetText(doc, path), "Caf?");
}

TEST_F(FunctionsXmlTest, KeptDocumentAnswersLikeAFreshParse) {
    const std::string a = Skin("<WIDTH>1</WIDTH><TJVLABEL><CAPTION>x</CAPTION></TJVLABEL>"
                               "<BORDER><COLOR>102030</COLOR></BORDER>");
    const std::string b = Skin("<WIDTH>2</WIDTH>");
    const std::string queries[] = {kWidth,
                                   kLabels,
                                   "//MASTER/LURVIKA/TJVLABEL[1]/CAPTION/text()",
                                   "//MASTER/LURVIKA/TJVLABEL[2]/CAPTION/text()",
                                   kColor,
                                   "//MASTER/LURVIKA/TJVLABEL[["};
    for (const std::string& doc : {a, b, a}) {
        for (const std::string& q : queries) {
            // Clearing first makes fresh come from a new parse; the calls that follow may use the
            // kept document.
            ClearXmlDocumentCache();
            const std::string fresh = XmlGetText(doc, q);
            const int freshCount = XmlGetCount(doc, q);
            // The same questions twice more from the kept document.
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(XmlGetText(doc, q), fresh) << q;
                EXPECT_EQ(XmlGetCount(doc, q), freshCount) << q;
            }
        }
    }
    // Alternating texts never answer from the other text's document.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(XmlGetInt(a, kWidth, 0), 1);
        EXPECT_EQ(XmlGetInt(b, kWidth, 0), 2);
    }
    // Nor does a text changed in place, of the same length.
    std::string c = a;
    EXPECT_EQ(XmlGetInt(c, kWidth, 0), 1);
    // Offset 7 is the length of "<WIDTH>", so this overwrites the digit 1 with 8 at the same
    // address and length; the answer must follow the content.
    c[c.find("<WIDTH>1") + 7] = '8';
    EXPECT_EQ(XmlGetInt(c, kWidth, 0), 8);
}

// A held copy answers as the text it was made from, whatever other text is
// asked in between and whatever becomes of that text afterwards.
TEST_F(FunctionsXmlTest, HeldTextAnswersAsTheTextItCopies) {
    std::string a = Skin("<WIDTH>1</WIDTH>");
    const std::string b = Skin("<WIDTH>2</WIDTH>");
    // Returns a shared copy of a; queries on the copy answer for the copy's own content.
    const std::shared_ptr<const AnsiString> held = HoldXmlDocumentText(a);
    EXPECT_EQ(*held, a);
    EXPECT_EQ(XmlGetInt(*held, kWidth, 0), 1);
    a[a.find("<WIDTH>1") + 7] = '8'; // the original changes, the copy does not
    EXPECT_EQ(XmlGetInt(a, kWidth, 0), 8);
    EXPECT_EQ(XmlGetInt(*held, kWidth, 0), 1);
    EXPECT_EQ(XmlGetInt(b, kWidth, 0), 2);
    EXPECT_EQ(XmlGetInt(*held, kWidth, 0), 1);
    // Even after the cache is cleared, the held copy gives its own answer.
    ClearXmlDocumentCache();
    EXPECT_EQ(XmlGetInt(*held, kWidth, 0), 1);
    EXPECT_EQ(XmlGetInt(*HoldXmlDocumentText(b), kWidth, 0), 2);
    // A shorter view from the same address is another text.
    const std::shared_ptr<const AnsiString> whole = HoldXmlDocumentText(b);
    // One character shorter, the text gives the default 0, not the answer for the whole text at
    // the same address.
    EXPECT_EQ(XmlGetInt(std::string_view(*whole).substr(0, whole->size() - 1), kWidth, 0), 0);
}

// What plain libxml2 answers for an expression: the number of nodes selected
// and the content of the last one, or -1 for anything but a node-set.
std::pair<int, std::string> AskLibxml2Directly(const std::string& doc, const std::string& expr) {
    // NONET keeps parsing off the network, and NOBLANKS drops blank text nodes.
    xmlDoc* parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr,
                                   XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    xmlXPathContext* context = xmlXPathNewContext(parsed);
    // Expressions are evaluated with the root element as context node.
    context->node = xmlDocGetRootElement(parsed);
    xmlXPathObject* result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), context);
    std::pair<int, std::string> answer{-1, ""};
    // Anything but a node-set keeps -1, which the tests turn into the 0 that XmlGetCount gives.
    if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr) {
        const xmlNodeSet& nodes = *result->nodesetval;
        answer.first = nodes.nodeNr;
        // Only a text node gives content; for an element or an empty set the text stays empty, as
        // XmlGetText answers.
        if (nodes.nodeNr > 0 && nodes.nodeTab[nodes.nodeNr - 1]->type == XML_TEXT_NODE)
            answer.second = reinterpret_cast<const char*>(nodes.nodeTab[nodes.nodeNr - 1]->content);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    xmlFreeDoc(parsed);
    return answer;
}

// The root path's nodes are found once per document and reused; every
// expression must still select what libxml2 itself selects.
TEST_F(FunctionsXmlTest, RootPathShortcutSelectsWhatLibxml2Selects) {
    // One plain root; two MASTER elements at different depths, one with two LURVIKA children and a
    // LURVIKAX that must not match; and a MASTER with no LURVIKA.
    const std::string docs[] = {
        Skin("<W>1</W><TJVLABEL><C>a</C></TJVLABEL><TJVLABEL><C>b</C><C>c</C></TJVLABEL>"),
        "<R><MASTER><LURVIKA><W>1</W><TJVLABEL><C>a</C></TJVLABEL></LURVIKA>"
        "<LURVIKA><TJVLABEL><C>b</C></TJVLABEL><W>2</W></LURVIKA></MASTER>"
        "<X><MASTER><LURVIKA><W>3</W><TJVLABEL/><TJVLABEL><C>z</C></TJVLABEL></LURVIKA>"
        "<LURVIKAX><W>9</W></LURVIKAX></MASTER></X></R>",
        "<MASTER><W>0</W></MASTER>",
    };
    // Steps after the root path, a parent step back onto it, a union, positions on LURVIKA itself,
    // a wildcard and a result that is a number.
    const std::string expressions[] = {
        "//MASTER/LURVIKA",
        "//MASTER/LURVIKA/W/text()",
        "//MASTER/LURVIKA/TJVLABEL",
        "//MASTER/LURVIKA/TJVLABEL[2]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[1]/C[1]/text()",
        "//MASTER/LURVIKA//C/text()",
        "//MASTER/LURVIKA/../LURVIKA/W/text()",
        "//MASTER/LURVIKA/W/text() | //LURVIKAX/W/text()",
        "//MASTER/LURVIKA[1]/W/text()",
        "//MASTER/LURVIKA[last()]/TJVLABEL",
        "//MASTER/LURVIKAX/W/text()",
        "//MASTER/LURVIKA/TJVLABEL[position() = last()]/C/text()",
        "//MASTER/LURVIKA/*[2]",
        "count(//MASTER/LURVIKA/TJVLABEL)",
    };
    for (const std::string& doc : docs) {
        for (const std::string& expr : expressions) {
            const auto [count, text] = AskLibxml2Directly(doc, expr);
            // XmlGetCount gives 0 where libxml2 returns no node-set.
            EXPECT_EQ(XmlGetCount(doc, expr), std::max(count, 0)) << expr << " in " << doc;
            EXPECT_EQ(XmlGetText(doc, expr), text) << expr << " in " << doc;
        }
    }
}

// The n-th item of a list is looked up in a list of the root's elements made
// once per document; every expression must still select what libxml2 itself
// selects, including where that list cannot stand in for the XPath step.
TEST_F(FunctionsXmlTest, ItemLookupSelectsWhatLibxml2Selects) {
    const std::string docs[] = {
        // Items among other elements, one with an item of the same name inside.
        Skin("<W>0</W><TJVLABEL><C>a</C></TJVLABEL><TTBXLINK2><C>l</C></TTBXLINK2>"
             "<TJVLABEL><C>b</C><TJVLABEL><C>inner</C></TJVLABEL></TJVLABEL><X/>"
             "<TJVLABEL><C>c</C></TJVLABEL><A.B-C_1>dotted</A.B-C_1>"),
        // Items in a namespace are no match for a name without a prefix.
        Skin("<TJVLABEL xmlns=\"urn:x\"><C>ns</C></TJVLABEL><TJVLABEL><C>a</C></TJVLABEL>"
             "<p:TJVLABEL xmlns:p=\"urn:p\"><C>p</C></p:TJVLABEL><TJVLABEL><C>b</C></TJVLABEL>"),
        // Items that come from an entity lie below its reference, not on the root.
        "<!DOCTYPE MASTER [<!ENTITY more \"<TJVLABEL><C>e</C></TJVLABEL>\">]>" +
            Skin("<TJVLABEL><C>a</C></TJVLABEL>&more;<TJVLABEL><C>b</C></TJVLABEL>"),
        // Two roots: the step selects one item of each.
        "<R><MASTER><LURVIKA><TJVLABEL><C>a</C></TJVLABEL><TJVLABEL><C>b</C></TJVLABEL>"
        "</LURVIKA></MASTER><MASTER><LURVIKA><TJVLABEL><C>c</C></TJVLABEL></LURVIKA></MASTER></R>",
        // A root inside the root.
        Skin("<TJVLABEL><C>a</C></TJVLABEL><MASTER><LURVIKA><TJVLABEL><C>z</C></TJVLABEL>"
             "</LURVIKA></MASTER><TJVLABEL><C>b</C></TJVLABEL>"),
        "<MASTER><TJVLABEL><C>a</C></TJVLABEL></MASTER>",
    };
    // Index 0, a leading zero, indexes far past the list, a blank before the predicate, stacked
    // predicates, unions in both orders and a nested label. Also other element names, a prefixed
    // name, a comparison and a syntax error.
    const std::string expressions[] = {
        "//MASTER/LURVIKA/TJVLABEL[1]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[2]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[3]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[4]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[0]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[02]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[999999999]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[1000000001]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[2]",
        "//MASTER/LURVIKA/TJVLABEL[2]//C/text()",
        "//MASTER/LURVIKA/TJVLABEL[2]/..",
        "//MASTER/LURVIKA/TJVLABEL[2]/TJVLABEL[1]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[3]/C/text() | //MASTER/LURVIKA/TJVLABEL[1]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[1]/C/text() | //MASTER/LURVIKA/TJVLABEL[3]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[2][1]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL [2]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[last()]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[1]/following-sibling::TJVLABEL[1]/C/text()",
        "//MASTER/LURVIKA/TTBXLINK2[1]/C/text()",
        "//MASTER/LURVIKA/A.B-C_1[1]/text()",
        "//MASTER/LURVIKA/p:TJVLABEL[1]/C/text()",
        "//MASTER/LURVIKA/TJVLABEL[1]/C/text() = 'a'",
        "//MASTER/LURVIKA/TJVLABEL[1]/C/text()[",
        "//MASTER/LURVIKAX/TJVLABEL[1]/C/text()",
    };
    for (const std::string& doc : docs) {
        for (const std::string& expr : expressions) {
            const auto [count, text] = AskLibxml2Directly(doc, expr);
            EXPECT_EQ(XmlGetCount(doc, expr), std::max(count, 0)) << expr << " in " << doc;
            EXPECT_EQ(XmlGetText(doc, expr), text) << expr << " in " << doc;
        }
    }
}

} // namespace

namespace {

TEST(XmlGetColor, AMalformedColourNamesItsElementWithoutChangingTheMessage) {
    const std::string doc = "<MASTER><LURVIKA><TJVLABEL/><TJVLABEL><SHADOW><COLOR>12G456</COLOR>"
                            "</SHADOW></TJVLABEL></LURVIKA></MASTER>";
    try {
        XmlGetColor(doc, "//MASTER/LURVIKA/TJVLABEL[2]/SHADOW/COLOR/text()", clBlack);
        FAIL() << "no EConvertError";
    } catch (const EConvertError& e) {
        // 12G456 splits into 12, G4 and 56; the green pair fails and is quoted with its $.
        EXPECT_EQ(e.Message(), "'$G4' is not a valid integer value");
        // Where() names the element from LURVIKA on, without //MASTER/ and /text(), and keeps the
        // [2] index.
        EXPECT_EQ(e.Where(), "LURVIKA/TJVLABEL[2]/SHADOW/COLOR");
    }
}

TEST(DescribeDocumentProblem, WhyEveryValueTakesItsDefault) {
    struct {
        std::string text;
        std::optional<std::string> problem; // its beginning
    } const cases[] = {
        {"<MASTER><LURVIKA/></MASTER>", std::nullopt},
        {"<X><MASTER><LURVIKA/></MASTER></X>", std::nullopt},
        {"", "is empty"},
        {std::string("\0<MASTER/>", 10), "begins with a zero byte"},
        {"<MASTER><LURVIKA></MASTER>", "is not well-formed: Opening and ending tag mismatch"},
        {"<MASTER><LURVIKA/></MASTER>junk", "is not well-formed: Extra content"},
        {"<MASTER><SKIN/></MASTER>", "has no LURVIKA element directly inside a MASTER element"},
        {"<LURVIKA/>", "has no LURVIKA element directly inside a MASTER element"},
    };
    for (const auto& c : cases) {
        // A LURVIKA directly inside a MASTER, at any depth, gives no problem.
        const std::optional<std::string> problem = DescribeDocumentProblem(c.text);
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << c.text;
        if (problem) {
            // Only the beginning is fixed by the table; the parser's own text may follow it.
            EXPECT_TRUE(problem->starts_with(*c.problem)) << *problem;
        }
    }
}

} // namespace
