/*
 * Builds the launcher window from a skin document. The constructor lays out a fixed design and
 * hooks FormShow, which runs the build in order: it copies the design's item images, reads the
 * command line, retrieves the skin text, starts fetching every picture location, then runs the
 * reading steps one by one. Each step goes through RunBuildStep, which logs a failure and rethrows
 * it, so the first failing step ends the build. AtElement tags an error with the element it came
 * from. Item images and pictures are cached by location in FItemImages and FPictures for one build
 * and cleared when FormShow leaves.
 */
#include "app/Main.h"

#include "data/FunctionsCommon.h"
#include "data/FunctionsGetData.h"
#include "data/PictureFetch.h"
#include "launch/TBXLink2.h"
#include "platform/log/Diagnostics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Label.h"
#include "skin/FunctionsSkins.h"
#include "skin/FunctionsXml.h"
#include "skin/SkinSchema.h"

#include <QApplication>
#include <QPalette>
#include <optional>
#include <string>

namespace lurvika {

namespace s = schema;

namespace {

// Every picture location that the build will resolve, in its order: the
// background, the close button, the labels' and links' images, the pictures.
std::vector<AnsiString> PictureLocations(const AnsiString& text) {
    // The order matches the steps in FormShow: background, close button, labels, links, pictures.
    // Labels and links are read from their IMAGE element, pictures from their file name element.
    std::vector<AnsiString> locations{
        XmlGetString(text, s::kBackgroundImageFileName.Path, s::kBackgroundImageFileName.Default),
        XmlGetString(text, s::kButtonCloseImage.Path, s::kButtonCloseImage.Default)};
    const auto addItems = [&](std::string_view list, const s::TTextValue& value) {
        const std::int32_t count = XmlGetCount(text, list);
        // Items are numbered from 1 to count inclusive, so a count of 0 adds nothing; with 2
        // labels this adds the locations of label items 1 and 2.
        for (std::int32_t n = 1; n <= count; ++n)
            locations.push_back(
                XmlGetString(text, s::ItemPath(list, n, value.Path), value.Default));
    };
    addItems(s::kLabels, s::kItemImage);
    addItems(s::kLinks, s::kItemImage);
    addItems(s::kPictures, s::kPictureFileName);
    return locations;
}

// The design's font: "MS Sans Serif" with a character height of 11 pixels.
TFont DesignFont(TColor color) {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Size = -11;
    font.Color = color;
    return font;
}

// Runs one step of the build. An error that stops it is told on standard
// error with the step and where it arose, then goes on to the error box
// unchanged.
template <class TRun> void RunBuildStep(std::string_view step, TRun&& run) {
    // Only Exception and std::exception are caught; an error of any other type passes through
    // without a log line.
    try {
        run();
    } catch (const Exception& error) {
        // Exception is matched first so that its Where and Message both reach the log: at step
        // "labels" with Where W and Message M the line reads "the window build stopped at the
        // labels, at W: M". An empty Where drops the ", at W" part.
        qCWarning(lcBuild).noquote()
            << LogText("the window build stopped at the " + std::string(step) +
                       (error.Where().empty() ? std::string() : ", at " + error.Where()) + ": " +
                       error.Message());
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcBuild).noquote() << LogText("the window build stopped at the " +
                                                std::string(step) + ": " + error.what());
        throw;
    }
}

// Resolves or loads the picture of one element: an error on the way names
// the element.
template <class TRun> decltype(auto) AtElement(std::string_view expression, TRun&& run) {
    try {
        return run();
    } catch (Exception& error) {
        error.SetWhere(ElementPathOf(expression));
        throw;
    }
}

} // namespace

// The panel is made before the image, button and Image1 because they take it as their parent. The
// colours set here are only starting values, which ReadBorderAndColors replaces from the skin.
TFrmMain::TFrmMain(TApplication& application, std::vector<std::string> parameters)
    : TForm(application), FParameters(std::move(parameters)) {
    SetClientSize(612, 519);
    SetColor(RGB(255, 128, 128));
    SetPosition(TPosition::poScreenCenter);
    // FormShow runs on the show event, so the whole skin build happens there and not in the
    // constructor.
    OnShow = [this](QObject* sender) { FormShow(sender); };
    // A picture is cached only when it can be shown: one that came cut off
    // or still encoded would otherwise fail on every later start.
    EnvApplication.PictureCheck = &CanReadDownloadedPicture;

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

// Terminating the application ends the launcher, not only the window.
void TFrmMain::CloseBtnClick(QObject*) {
    Application().Terminate();
}

void TFrmMain::LinkClick(QObject* Sender) {
    // A click from anything that is not a TTBXLink2 gives a null cast and is ignored.
    if (auto* link = dynamic_cast<TTBXLink2*>(Sender))
        link->Execute();
}

void TFrmMain::FormShow(QObject*) {
    // The pictures read during the build are forgotten when it ends, however
    // it ends: the items keep what they show.
    struct TForgetPictures {
        TFrmMain& Form;
        // This destructor runs when FormShow leaves, also when a step rethrows, so no cached
        // picture outlives the build.
        ~TForgetPictures() {
            Form.FItemImages.clear();
            Form.FPictures.clear();
        }
    } const forgetPictures{*this};
    // Phase 1: the master copy of the item images, starting from the list's.
    TPngImageCollection images;
    // Item images added later are appended after the design's own images, so the design's indices
    // stay valid.
    images.Assign(PngImageList64.Images());
    // Phases 2 and 3: where the skin is, and the skin itself. When nothing
    // could be retrieved the text stays empty and every value its default.
    ReadCommandLine(FParameters);
    RunBuildStep("skin retrieval", [this] {
        TLoadReport served;
        // ConfigSource takes served.Source whether or not loading succeeded.
        const bool loaded =
            LoadConfiguration(EnvApplication.ConfigLocation, EnvApplication.BackupConfigLocation,
                              DefaultConfigUrl, "", 3, 100, EnvApplication.ConfigText, served);
        EnvApplication.ConfigSource = served.Source;
        // Neither a failed retrieval nor a problem in the document throws; both only warn, and the
        // build goes on.
        if (!loaded)
            qCWarning(lcData).noquote()
                << "no skin document could be retrieved, the window shows its defaults";
        else if (const auto problem = DescribeDocumentProblem(EnvApplication.ConfigText))
            qCWarning(lcBuild).noquote()
                << LogText("the skin document from " + Quoted(served.Source) + " " + *problem +
                           ": the window shows its defaults");
    });
    // Every value below is one question of this text: asked of the queries'
    // own copy, each finds the parsed document without reading the text again.
    const std::shared_ptr<const AnsiString> held = HoldXmlDocumentText(EnvApplication.ConfigText);
    // `text` refers into `held`, which stays alive until FormShow returns, through every step
    // below.
    const AnsiString& text = *held;
    // The pictures still to download are fetched together now; each step
    // below still takes its own in turn, with the same outcome as a download
    // at that step.
    TPictureFetch fetch(PictureLocations(text));
    // The order matters. Size and border come before the background, because a stretched
    // background is decoded at the panel's client size, which they decide. The close button comes
    // after the background so it can be raised above it. Labels come before links because both
    // append to the same image collection. A rethrown error skips every later step and the final
    // update.
    RunBuildStep("window size", [&] { ReadWindowSize(text); });
    RunBuildStep("border and colours", [&] { ReadBorderAndColors(text); });
    RunBuildStep("background picture", [&] { ReadBackgroundPicture(text); });
    RunBuildStep("close button", [&] { ReadCloseButton(text); });
    RunBuildStep("labels", [&] { ReadLabels(text, images); });
    RunBuildStep("launch links", [&] { ReadLinks(text, images); });
    RunBuildStep("pictures", [&] { ReadPictures(text); });
    // Reached only when every step has succeeded.
    update();
}

void TFrmMain::ReadWindowSize(const AnsiString& text) {
    // Only an exact match with kFlagOn gives full screen; any other value falls through to the
    // skin's width and height.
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
    const std::string_view element = s::kBackgroundImageFileName.Path;
    // When the location does not resolve, the background image is hidden and none of its other
    // settings are read.
    if (!AtElement(element, [&] { return ResolveResource(location, ""); })) {
        BackGroundImg->SetVisible(false);
        return;
    }
    // Read before the picture, so that a stretched one is decoded no larger
    // than the panel it covers.
    const bool stretch =
        XmlGetBool(text, s::kBackgroundImageStretch.Path, s::kBackgroundImageStretch.Default);
    // A stretched picture gets the panel's client size as its target; any other gets an empty
    // QSize.
    AtElement(element, [&] {
        BackGroundImg->LoadFromFile(location,
                                    stretch ? BackGroundPnl->ClientRect().size() : QSize());
    });
    // A stretched picture fills the panel through alClient, so the skin's placement for it is not
    // read.
    if (stretch) {
        BackGroundImg->SetAlign(TAlign::alClient);
        BackGroundImg->SetStretch(true);
        return;
    }
    BackGroundImg->SetStretch(false);
    PlaceControl(text, *BackGroundImg, s::kBackgroundImage, *BackGroundPnl);
}

void TFrmMain::ReadCloseButton(const AnsiString& text) {
    // Raised so that it is drawn above the background image, its sibling on the panel, which was
    // created earlier.
    CloseBtn->BringToFront();
    CloseBtn->SetCaption(
        XmlGetString(text, s::kButtonCloseLabel.Path, s::kButtonCloseLabel.Default));
    CloseBtn->SetHint(XmlGetString(text, s::kButtonCloseHint.Path, s::kButtonCloseHint.Default));
    AnsiString location =
        XmlGetString(text, s::kButtonCloseImage.Path, s::kButtonCloseImage.Default);
    // A location that does not resolve leaves the button's current image in place; unlike the
    // background, the button is not hidden for it.
    AtElement(s::kButtonCloseImage.Path, [&] {
        if (ResolveResource(location, ""))
            CloseBtn->SetPngImage(LoadPngFromFile(location));
    });
    // Visible only when the value equals kFlagOn exactly.
    CloseBtn->SetVisible(XmlGetString(text, s::kButtonCloseVisible.Path,
                                      s::kButtonCloseVisible.Default) == s::kFlagOn);
    PlaceControl(text, *CloseBtn, s::kButtonClose, *BackGroundPnl);
}

int TFrmMain::ReadItemImage(const AnsiString& text, std::string_view list, int n,
                            TPngImageCollection& images) {
    const std::string element = s::ItemPath(list, n, s::kItemImage.Path);
    AnsiString location = XmlGetString(text, element, s::kItemImage.Default);
    // The collection is left unchanged when the location does not resolve.
    if (!AtElement(element, [&] { return ResolveResource(location, ""); }))
        return -1;
    // A location seen before reuses its decoded image, yet it is still added to the collection
    // once for each item that uses it. A load error leaves FItemImages without the location.
    AtElement(element, [&] {
        auto known = FItemImages.find(location);
        if (known == FItemImages.end())
            known = FItemImages.emplace(location, LoadPngFromFile(location)).first;
        images.Add(known->second);
    });
    // The whole collection is copied back into the list, so the newest image is always last. For
    // example, with 2 design images the first resolved item gets index 2, and the next gets 3.
    PngImageList64.AssignFrom(images);
    return PngImageList64.Count() - 1;
}

void TFrmMain::ReadLabels(const AnsiString& text, TPngImageCollection& images) {
    const std::int32_t count = XmlGetCount(text, s::kLabels);
    for (std::int32_t n = 1; n <= count; ++n) {
        const auto path = [n](std::string_view suffix) {
            return s::ItemPath(s::kLabels, n, suffix);
        };
        const int imageIndex = ReadItemImage(text, s::kLabels, n, images);
        // Held here until it is on the panel, so that an error on the way frees it.
        auto label = std::make_unique<TJvLabel>();
        label->SetCaption(XmlGetString(text, path(s::kItemCaption.Path), s::kItemCaption.Default));
        TFont font = label->Font();
        ApplyFont(text, font, path(s::kItemFont));
        label->SetFont(font);
        label->SetShadowColor(
            XmlGetColor(text, path(s::kLabelShadowColor.Path), s::kLabelShadowColor.Default));
        // The conversion to uint8_t keeps the value modulo 256, so a shadow size of 300 becomes
        // 44.
        label->SetShadowSize(static_cast<std::uint8_t>(
            XmlGetInt(text, path(s::kLabelShadowSize.Path), s::kLabelShadowSize.Default)));
        label->SetShadowPos(static_cast<std::uint8_t>(
            XmlGetInt(text, path(s::kLabelShadowPosition.Path), s::kLabelShadowPosition.Default)));
        label->SetAutoSize(true);
        label->SetTransparent(true);
        // Labels always point at the shared list, even when imageIndex is -1; links are given no
        // list in that case.
        label->SetImages(&PngImageList64);
        label->SetImageIndex(imageIndex);
        label->SetAngle(static_cast<std::int16_t>(
            XmlGetInt(text, path(s::kLabelAngle.Path), s::kLabelAngle.Default)));
        label->SetParentControl(BackGroundPnl);
        // Released only once the panel is its parent: from here the panel owns it. An error thrown
        // earlier still frees it through the unique_ptr.
        TJvLabel& placed = *label.release();
        PlaceControl(text, placed, path(s::kItem), *BackGroundPnl);
    }
}

void TFrmMain::ReadLinks(const AnsiString& text, TPngImageCollection& images) {
    const std::int32_t count = XmlGetCount(text, s::kLinks);
    for (std::int32_t n = 1; n <= count; ++n) {
        const auto path = [n](std::string_view suffix) {
            return s::ItemPath(s::kLinks, n, suffix);
        };
        const int imageIndex = ReadItemImage(text, s::kLinks, n, images);
        auto link = std::make_unique<TTBXLink2>();
        link->SetCaption(XmlGetString(text, path(s::kItemCaption.Path), s::kItemCaption.Default));
        link->SetWidth(XmlGetInt(text, path(s::kLinkWidth.Path), s::kLinkWidth.Default));
        TFont font = link->Font();
        ApplyFont(text, font, path(s::kItemFont));
        link->SetFont(font);
        const AnsiString command =
            XmlGetString(text, path(s::kLinkCommand.Path), s::kLinkCommand.Default);
        const std::int32_t showWindow =
            XmlGetInt(text, path(s::kLinkShowWindows.Path), s::kLinkShowWindows.Default);
        const std::int32_t startMode =
            XmlGetInt(text, path(s::kLinkStartMode.Path), s::kLinkStartMode.Default);
        // The three values are read as command, show mode and start mode, but SetCommand takes
        // them as start mode, show mode and command.
        link->SetCommand(startMode, showWindow, command);
        link->OnClick = [this](QObject* sender) { LinkClick(sender); };
        TTBXControlMargins margins;
        margins.Bottom =
            XmlGetInt(text, path(s::kLinkMarginBottom.Path), s::kLinkMarginBottom.Default);
        margins.Left = XmlGetInt(text, path(s::kLinkMarginLeft.Path), s::kLinkMarginLeft.Default);
        margins.Right =
            XmlGetInt(text, path(s::kLinkMarginRight.Path), s::kLinkMarginRight.Default);
        margins.Top = XmlGetInt(text, path(s::kLinkMarginTop.Path), s::kLinkMarginTop.Default);
        link->SetMargins(margins);
        // A link whose image did not resolve gets no image list at all, together with index -1.
        link->SetImages(imageIndex >= 0 ? &PngImageList64 : nullptr);
        link->SetImageIndex(imageIndex);
        link->SetAutoSize(true);
        link->SetParentControl(BackGroundPnl);
        TTBXLink2& placed = *link.release();
        PlaceControl(text, placed, path(s::kItem), *BackGroundPnl);
    }
}

void TFrmMain::ReadPictures(const AnsiString& text) {
    const std::int32_t count = XmlGetCount(text, s::kPictures);
    for (std::int32_t n = 1; n <= count; ++n) {
        const auto path = [n](std::string_view suffix) {
            return s::ItemPath(s::kPictures, n, suffix);
        };
        const std::string element = path(s::kPictureFileName.Path);
        AnsiString location = XmlGetString(text, element, s::kPictureFileName.Default);
        // Like the background, an unresolved picture skips the rest of its settings, but the loop
        // goes on with the next item.
        if (!AtElement(element, [&] { return ResolveResource(location, ""); }))
            continue; // skipped: nothing more of it is read
        auto picture = std::make_unique<TImage>();
        // Items that share a location share one decoded TPicture. If the load throws, the image is
        // not yet on the panel, so the unique_ptr frees it.
        AtElement(element, [&] {
            auto known = FPictures.find(location);
            if (known == FPictures.end())
                known = FPictures.emplace(location, LoadPictureFromFile(location)).first;
            picture->SetPicture(known->second);
        });
        // AutoSize and Center are set before the explicit width and height.
        picture->SetAutoSize(
            XmlGetBool(text, path(s::kPictureAutoSize.Path), s::kPictureAutoSize.Default));
        picture->SetCenter(
            XmlGetBool(text, path(s::kPictureCenter.Path), s::kPictureCenter.Default));
        picture->SetWidth(XmlGetInt(text, path(s::kPictureWidth.Path), s::kPictureWidth.Default));
        picture->SetHeight(
            XmlGetInt(text, path(s::kPictureHeight.Path), s::kPictureHeight.Default));
        picture->SetParentControl(BackGroundPnl);
        TImage& placed = *picture.release();
        PlaceControl(text, placed, path(s::kItem), *BackGroundPnl);
    }
}

} // namespace lurvika
