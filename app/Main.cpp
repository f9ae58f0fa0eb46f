#include "app/Main.h"

#include "data/FunctionsCommon.h"
#include "data/FunctionsGetData.h"
#include "launch/TBXLink2.h"
#include "platform/vcl/Application.h"
#include "skin/FunctionsSkins.h"
#include "skin/FunctionsXml.h"
#include "skin/SkinSchema.h"

#include <QApplication>
#include <QPalette>

namespace lurvika {

namespace s = schema;

namespace {

// The design's font: "MS Sans Serif" with a character height of 11 pixels.
TFont DesignFont(TColor color) {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Size = -11;
    font.Color = color;
    return font;
}

} // namespace

TFrmMain::TFrmMain(TApplication& application, std::vector<std::string> parameters)
    : TForm(application), FParameters(std::move(parameters)) {
    SetClientSize(612, 519);
    SetColor(RGB(255, 128, 128));
    SetPosition(TPosition::poScreenCenter);
    OnShow = [this](QObject* sender) { FormShow(sender); };

    BackGroundPnl = new TPanel();
    BackGroundPnl->SetColor(FromQColor(QApplication::palette().color(QPalette::Button)));
    BackGroundPnl->SetAlign(TAlign::alClient);
    BackGroundPnl->SetParentControl(this);

    BackGroundImg = new TImage();
    BackGroundImg->SetBounds(QRect(48, 80, 324, 251));
    BackGroundImg->SetAutoSize(true);
    BackGroundImg->SetCenter(true);
    BackGroundImg->SetTransparent(true);
    BackGroundImg->SetParentControl(BackGroundPnl);

    CloseBtn = new TPngSpeedButton();
    CloseBtn->SetBounds(QRect(9, 8, 32, 32));
    CloseBtn->SetFlat(true);
    CloseBtn->SetFont(DesignFont(clWhite));
    CloseBtn->OnClick = [this](QObject* sender) { CloseBtnClick(sender); };
    CloseBtn->SetParentControl(BackGroundPnl);

    Image1 = new TImage();
    Image1->SetBounds(QRect(472, 8, 105, 105));
    Image1->SetParentControl(BackGroundPnl);
}

void TFrmMain::CloseBtnClick(QObject*) { Application().Terminate(); }

void TFrmMain::LinkClick(QObject* Sender) {
    if (auto* link = dynamic_cast<TTBXLink2*>(Sender))
        link->Execute();
}

void TFrmMain::FormShow(QObject*) {
    // Phase 1: the master copy of the item images, starting from the list's.
    TPngImageCollection images;
    images.Assign(PngImageList64.Images());
    // Phases 2 and 3: where the skin is, and the skin itself. When nothing
    // could be retrieved the text stays empty and every value its default.
    ReadCommandLine(FParameters);
    LoadConfiguration(EnvApplication.ConfigLocation, EnvApplication.BackupConfigLocation,
                      DefaultConfigUrl, "", 3, 100, EnvApplication.ConfigText);
    const AnsiString& text = EnvApplication.ConfigText;
    ReadWindowSize(text);
    ReadBorderAndColors(text);
    ReadBackgroundPicture(text);
    ReadCloseButton(text);
    ReadLabels(text, images);
    ReadLinks(text, images);
    ReadPictures(text);
    update();
}

void TFrmMain::ReadWindowSize(const AnsiString& text) {
    if (XmlGetString(text, s::kFullScreen.Path, s::kFullScreen.Default) == s::kFlagOn) {
        const QSize screen = Application().ScreenSize();
        SetHeight(screen.height());
        SetWidth(screen.width());
        return;
    }
    SetWidth(XmlGetInt(text, s::kWidth.Path, s::kWidth.Default));
    SetHeight(XmlGetInt(text, s::kHeight.Path, s::kHeight.Default));
}

void TFrmMain::ReadBorderAndColors(const AnsiString& text) {
    SetBorderWidth(XmlGetInt(text, s::kBorderSize.Path, s::kBorderSize.Default));
    SetColor(XmlGetColor(text, s::kBorderColor.Path, s::kBorderColor.Default));
    BackGroundPnl->SetColor(
        XmlGetColor(text, s::kBackgroundColor.Path, s::kBackgroundColor.Default));
}

void TFrmMain::ReadBackgroundPicture(const AnsiString& text) {
    AnsiString location =
        XmlGetString(text, s::kBackgroundImageFileName.Path, s::kBackgroundImageFileName.Default);
    if (!ResolveResource(location, "")) {
        BackGroundImg->SetVisible(false);
        return;
    }
    BackGroundImg->LoadFromFile(location);
    if (XmlGetBool(text, s::kBackgroundImageStretch.Path, s::kBackgroundImageStretch.Default)) {
        BackGroundImg->SetAlign(TAlign::alClient);
        BackGroundImg->SetStretch(true);
        return;
    }
    BackGroundImg->SetStretch(false);
    PlaceControl(text, *BackGroundImg, s::kBackgroundImage, *BackGroundPnl);
}

void TFrmMain::ReadCloseButton(const AnsiString& text) {
    CloseBtn->BringToFront();
    CloseBtn->SetCaption(XmlGetString(text, s::kButtonCloseLabel.Path, s::kButtonCloseLabel.Default));
    CloseBtn->SetHint(XmlGetString(text, s::kButtonCloseHint.Path, s::kButtonCloseHint.Default));
    AnsiString location =
        XmlGetString(text, s::kButtonCloseImage.Path, s::kButtonCloseImage.Default);
    if (ResolveResource(location, ""))
        CloseBtn->SetPngImage(LoadPngFromFile(location));
    CloseBtn->SetVisible(XmlGetString(text, s::kButtonCloseVisible.Path,
                                      s::kButtonCloseVisible.Default) == s::kFlagOn);
    PlaceControl(text, *CloseBtn, s::kButtonClose, *BackGroundPnl);
}

void TFrmMain::ReadLabels(const AnsiString&, TPngImageCollection&) {}

void TFrmMain::ReadLinks(const AnsiString&, TPngImageCollection&) {}

void TFrmMain::ReadPictures(const AnsiString&) {}

} // namespace lurvika
