// Time of the whole window build (FormShow and showing) for generated skins
// of 100 and 1,000 items, offscreen: labels, links and pictures in turn,
// every one with its own picture.
#include "app/Main.h"
#include "data/FunctionsCommon.h"
#include "platform/vcl/Application.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace lurvika;

namespace {

// Writes each error to standard error instead of showing a box, so no dialog stops a timed run.
struct SilentErrorBox : TErrorBox {
    void ShowError(const std::string&, const std::string& message) override {
        std::fprintf(stderr, "build error: %s\n", message.c_str());
    }
};

// Writes one 64×64 solid icon, and every generated item names that same file.
std::string GenerateSkin(const TempDir& dir, int items) {
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(QColor(40, 120, 200));
    icon.save(QString::fromStdString(dir.File("icon.png")));
    const std::string icon_location = dir.DriveForm() + "\\icon.png";
    std::string xml = "<MASTER><LURVIKA><WIDTH>1200</WIDTH><HEIGHT>900</HEIGHT>"
                      "<BACKGROUND><COLOR>102030</COLOR></BACKGROUND>";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        // Spreads the items over a 1100×800 area; item 200 is placed at LEFT 1400 % 1100 = 300 and
        // TOP 2600 % 800 = 200.
        const std::string place = "<LEFT>" + std::to_string(i * 7 % 1100) + "</LEFT><TOP>" +
                                  std::to_string(i * 13 % 800) + "</TOP>";
        const std::string font =
            "<FONT><COLOR>FFFFFF</COLOR><SIZE>12</SIZE><NAME>DejaVu Sans</NAME>"
            "<STYLE>0</STYLE></FONT>";
        // Items rotate through label, link and picture, so 100 items give 34 labels, 33 links and
        // 33 pictures.
        switch (i % 3) {
        case 0:
            xml += "<TJVLABEL><IMAGE>" + icon_location + "</IMAGE><CAPTION>Label " + n +
                   "</CAPTION>" + font + "<SHADOW><SIZE>1</SIZE><POSITION>2</POSITION></SHADOW>" +
                   place + "</TJVLABEL>";
            break;
        case 1:
            xml += "<TTBXLINK2><IMAGE>" + icon_location + "</IMAGE><CAPTION>Link " + n +
                   "</CAPTION><WIDTH>150</WIDTH>" + font + "<COMMAND>true</COMMAND>" + place +
                   "</TTBXLINK2>";
            break;
        default:
            xml += "<TIMAGE><FILENAME>" + icon_location + "</FILENAME>" + place + "</TIMAGE>";
        }
    }
    return xml + "</LURVIKA></MASTER>";
}

void BM_FormShow(benchmark::State& state) {
    TempDir dir;
    dir.Write("skin.xml", GenerateSkin(dir, static_cast<int>(state.range(0))));
    const std::string location = dir.DriveForm() + "\\skin.xml";
    for (auto _ : state) {
        auto application = std::make_unique<TApplication>(std::make_unique<SilentErrorBox>());
        application->SetScreenSize(QSize(1920, 1080));
        // The global state is reset so that the text and source from the previous iteration do not
        // carry over.
        EnvApplication = TEnvApplication{};
        // Both locations name the same file, so the backup location is never reached for a
        // different document.
        auto& form = application->CreateForm<TFrmMain>(
            std::vector<std::string>{"lurvika", "/CONF:" + location, "/BCONF:" + location});
        form.ShowForm();
        // Processes pending events so that the first paint is inside the timed part.
        QApplication::processEvents(); // the first paint
        // Tearing down the application and its window is left out of the timing.
        state.PauseTiming();
        application.reset();
        state.ResumeTiming();
    }
    // Reports the item count next to each timing.
    state.counters["items"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_FormShow)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, since the platform is chosen at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
