// Time per skin query when the window build reads every value of a generated
// skin, with the parsed document kept between queries and with a fresh parse
// for every query.
#include "skin/FunctionsXml.h"
#include "skin/SkinSchema.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace lurvika;
namespace s = lurvika::schema;

namespace {

// Selects which getter Ask calls for a query. Count asks for a number of matching elements instead
// of a value.
enum class TKind { Text, Int, Bool, Color, Count };

struct TQuery {
    TKind Kind;
    std::string Path;
};

// Holds two STYLE entries, matching the 2 styles that AddFont queries for every label and link.
std::string FontXml() {
    return "<FONT><COLOR>102030</COLOR><SIZE>12</SIZE><NAME>Sans</NAME>"
           "<STYLE>0</STYLE><STYLE>2</STYLE></FONT>";
}

// A skin of `items` items, labels, links and pictures in turn, every value given.
std::string GenerateSkin(int items) {
    // Window-level part of the skin: size, border, background image with its placement, and the
    // close button, each with a value.
    std::string xml = "<?xml version=\"1.0\"?>\n<MASTER>\n<LURVIKA>\n"
                      "<WIDTH>800</WIDTH><HEIGHT>600</HEIGHT>"
                      "<BORDER><SIZE>2</SIZE><COLOR>000000</COLOR></BORDER>"
                      "<BACKGROUND><COLOR>FFFFFF</COLOR><IMAGE><FILENAME>back.png</FILENAME>"
                      "<STRETCH>0</STRETCH><LEFT>1</LEFT><TOP>2</TOP></IMAGE></BACKGROUND>"
                      "<BUTTONCLOSE><LABEL>x</LABEL><HINT>Quit</HINT><IMAGE>close.png</IMAGE>"
                      "<VISIBLE>1</VISIBLE><RIGHT>4</RIGHT><TOP>4</TOP></BUTTONCLOSE>\n";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        const std::string place = "<LEFT>" + n + "</LEFT><TOP>" + n + "</TOP>";
        // Items rotate label, link, picture, so item 3 is a label again. With 10 items that gives
        // 4 labels, 3 links and 3 pictures.
        switch (i % 3) {
        case 0:
            xml += "  <TJVLABEL><IMAGE>l" + n + ".png</IMAGE><CAPTION>Label " + n + "</CAPTION>" +
                   FontXml() +
                   "<SHADOW><COLOR>808080</COLOR><SIZE>1</SIZE><POSITION>2</POSITION>"
                   "</SHADOW><ANGLE>0</ANGLE>" +
                   place + "</TJVLABEL>\n";
            break;
        case 1:
            xml += "  <TTBXLINK2><IMAGE>k" + n + ".png</IMAGE><CAPTION>Link " + n +
                   "</CAPTION><WIDTH>120</WIDTH>" + FontXml() + "<COMMAND>/usr/bin/true " + n +
                   "</COMMAND><SHOWWINDOWS>1</SHOWWINDOWS><STARTMODE>0</STARTMODE><MARGINS>"
                   "<BOTTON>1</BOTTON><LEFT>2</LEFT><RIGHT>3</RIGHT><TOP>4</TOP></MARGINS>" +
                   place + "</TTBXLINK2>\n";
            break;
        default:
            xml += "  <TIMAGE><FILENAME>p" + n +
                   ".png</FILENAME><AUTOSIZE>0</AUTOSIZE>"
                   "<CENTER>1</CENTER><WIDTH>10</WIDTH><HEIGHT>10</HEIGHT>" +
                   place + "</TIMAGE>\n";
        }
    }
    return xml + "</LURVIKA>\n</MASTER>\n";
}

// Four text queries for each placed element, one per side, each formed by appending the side's
// suffix to the element's base path.
void AddPlacement(std::vector<TQuery>& q, const std::string& base) {
    for (std::string_view suffix : {s::kPlaceLeft, s::kPlaceTop, s::kPlaceBottom, s::kPlaceRight})
        q.push_back({TKind::Text, base + std::string(suffix)});
}

// Asks for color, size, name and the style count, then one integer for each style index from 1 to
// styles, built by FontStylePath.
void AddFont(std::vector<TQuery>& q, const std::string& base, int styles) {
    q.push_back({TKind::Color, base + std::string(s::kFontColor.Path)});
    q.push_back({TKind::Int, base + std::string(s::kFontSize.Path)});
    q.push_back({TKind::Text, base + std::string(s::kFontName.Path)});
    q.push_back({TKind::Count, base + std::string(s::kFontStyles)});
    for (int k = 1; k <= styles; ++k)
        q.push_back({TKind::Int, s::FontStylePath(base, k)});
}

// Every query that the window build asks of the generated skin, in its order.
std::vector<TQuery> BuildQueries(int items) {
    std::vector<TQuery> q;
    auto add = [&](TKind kind, std::string_view path) { q.push_back({kind, std::string(path)}); };
    add(TKind::Text, s::kFullScreen.Path);
    add(TKind::Int, s::kWidth.Path);
    add(TKind::Int, s::kHeight.Path);
    add(TKind::Int, s::kBorderSize.Path);
    add(TKind::Color, s::kBorderColor.Path);
    add(TKind::Color, s::kBackgroundColor.Path);
    add(TKind::Text, s::kBackgroundImageFileName.Path);
    add(TKind::Bool, s::kBackgroundImageStretch.Path);
    AddPlacement(q, std::string(s::kBackgroundImage));
    add(TKind::Text, s::kButtonCloseLabel.Path);
    add(TKind::Text, s::kButtonCloseHint.Path);
    add(TKind::Text, s::kButtonCloseImage.Path);
    add(TKind::Text, s::kButtonCloseVisible.Path);
    AddPlacement(q, std::string(s::kButtonClose));

    // Mirrors GenerateSkin's rotation. With items = 10, labels = 12/3 = 4, links = 11/3 = 3 and
    // pictures = 10/3 = 3, which together make 10.
    const int labels = (items + 2) / 3, links = (items + 1) / 3, pictures = items / 3;
    add(TKind::Count, s::kLabels);
    for (int n = 1; n <= labels; ++n) {
        // Item paths are built with a 1-based index n.
        auto item = [&](std::string_view suffix) { return s::ItemPath(s::kLabels, n, suffix); };
        add(TKind::Text, item(s::kItemImage.Path));
        add(TKind::Text, item(s::kItemCaption.Path));
        AddFont(q, item(s::kItemFont), 2);
        add(TKind::Color, item(s::kLabelShadowColor.Path));
        add(TKind::Int, item(s::kLabelShadowSize.Path));
        add(TKind::Int, item(s::kLabelShadowPosition.Path));
        add(TKind::Int, item(s::kLabelAngle.Path));
        AddPlacement(q, item(s::kItem));
    }
    add(TKind::Count, s::kLinks);
    for (int n = 1; n <= links; ++n) {
        auto item = [&](std::string_view suffix) { return s::ItemPath(s::kLinks, n, suffix); };
        add(TKind::Text, item(s::kItemImage.Path));
        add(TKind::Text, item(s::kItemCaption.Path));
        add(TKind::Int, item(s::kLinkWidth.Path));
        AddFont(q, item(s::kItemFont), 2);
        add(TKind::Text, item(s::kLinkCommand.Path));
        add(TKind::Int, item(s::kLinkShowWindows.Path));
        add(TKind::Int, item(s::kLinkStartMode.Path));
        add(TKind::Int, item(s::kLinkMarginBottom.Path));
        add(TKind::Int, item(s::kLinkMarginLeft.Path));
        add(TKind::Int, item(s::kLinkMarginRight.Path));
        add(TKind::Int, item(s::kLinkMarginTop.Path));
        AddPlacement(q, item(s::kItem));
    }
    add(TKind::Count, s::kPictures);
    for (int n = 1; n <= pictures; ++n) {
        auto item = [&](std::string_view suffix) { return s::ItemPath(s::kPictures, n, suffix); };
        add(TKind::Text, item(s::kPictureFileName.Path));
        add(TKind::Bool, item(s::kPictureAutoSize.Path));
        add(TKind::Bool, item(s::kPictureCenter.Path));
        add(TKind::Int, item(s::kPictureWidth.Path));
        add(TKind::Int, item(s::kPictureHeight.Path));
        AddPlacement(q, item(s::kItem));
    }
    return q;
}

// Sends a query to the getter for its kind. DoNotOptimize keeps each result alive so the call
// cannot be optimised away.
void Ask(const std::string& doc, const TQuery& query) {
    switch (query.Kind) {
    case TKind::Text:
        benchmark::DoNotOptimize(XmlGetString(doc, query.Path, ""));
        break;
    case TKind::Int:
        benchmark::DoNotOptimize(XmlGetInt(doc, query.Path, 0));
        break;
    case TKind::Bool:
        benchmark::DoNotOptimize(XmlGetBool(doc, query.Path, true));
        break;
    case TKind::Color:
        benchmark::DoNotOptimize(XmlGetColor(doc, query.Path, 0));
        break;
    case TKind::Count:
        benchmark::DoNotOptimize(XmlGetCount(doc, query.Path));
        break;
    }
}

// Items processed is iterations times queries. The per_query counter, as an iteration-invariant
// rate that is then inverted, turns into time per query: 100 queries taking 2 ms per iteration
// show 20 µs per query.
void ReportPerQuery(benchmark::State& state, std::size_t queriesPerIteration, std::size_t docSize) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queriesPerIteration));
    state.counters["queries"] = static_cast<double>(queriesPerIteration);
    state.counters["skin_bytes"] = static_cast<double>(docSize);
    state.counters["per_query"] = benchmark::Counter(static_cast<double>(queriesPerIteration),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The whole build's questions, the document parsed once at the first of them.
void BM_ReadSkinKeptDocument(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const std::string doc = GenerateSkin(items);
    const std::vector<TQuery> queries = BuildQueries(items);
    for (auto _ : state) {
        // The document cache is cleared once per iteration, so the first query pays for the parse
        // and every later query reuses it.
        ClearXmlDocumentCache();
        for (const TQuery& q : queries)
            Ask(doc, q);
    }
    ReportPerQuery(state, queries.size(), doc.size());
}

// Every question parses the document afresh. On large skins this is so slow
// that an evenly spread sample of the build's questions stands for them all.
void BM_ReadSkinFreshParse(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const std::string doc = GenerateSkin(items);
    const std::vector<TQuery> all = BuildQueries(items);
    constexpr std::size_t kMaxSample = 200;
    std::vector<TQuery> sample;
    // The step is the ceiling of size / 200, so the sample holds at most 200 queries. For 2300
    // queries the step is 12, and indices 0 to 2292 give 192 samples. Below 200 queries the step
    // is 1 and every query is used.
    const std::size_t step = (all.size() + kMaxSample - 1) / kMaxSample;
    for (std::size_t i = 0; i < all.size(); i += step)
        sample.push_back(all[i]);
    for (auto _ : state) {
        for (const TQuery& q : sample) {
            // Clearing before every single query makes each one parse the document afresh.
            ClearXmlDocumentCache();
            Ask(doc, q);
        }
    }
    // Reported with the sample size, so per_query can be set against the kept-document figure.
    ReportPerQuery(state, sample.size(), doc.size());
}

// Skins of 10, 100 and 1000 items.
BENCHMARK(BM_ReadSkinKeptDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSkinFreshParse)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
