#pragma once

#include "platform/rtl/ProgramParameters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/PngImageList.h"
#include "platform/vcl/PngSpeedButton.h"

#include <QImage>
#include <map>
#include <string>
#include <vector>

namespace lurvika {

// The launcher's one window. Its fixed design is made in the constructor;
// FormShow builds everything else from the skin document while the window is
// still hidden.
class TFrmMain : public TForm {
public:
    // `parameters` stands for the program's own, for tests and previews.
    explicit TFrmMain(TApplication& application,
                      std::vector<std::string> parameters = ProgramParameters());

    // The design's components, in its order; the form owns them all.
    TImage* BackGroundImg;
    TPngSpeedButton* CloseBtn;
    TPngImageList PngImageList64{64, 64};
    TPanel* BackGroundPnl;
    TImage* Image1;

    void CloseBtnClick(QObject* Sender);
    void FormShow(QObject* Sender);
    // The click handler of every launch link: starts the clicked link's command.
    void LinkClick(QObject* Sender);

private:
    void ReadWindowSize(const AnsiString& text);
    void ReadBorderAndColors(const AnsiString& text);
    void ReadBackgroundPicture(const AnsiString& text);
    void ReadCloseButton(const AnsiString& text);
    // The image step of labels and links: the index of the item's own image
    // in PngImageList64, or -1 when its IMAGE does not resolve.
    int ReadItemImage(const AnsiString& text, std::string_view list, int n,
                      TPngImageCollection& images);
    void ReadLabels(const AnsiString& text, TPngImageCollection& images);
    void ReadLinks(const AnsiString& text, TPngImageCollection& images);
    void ReadPictures(const AnsiString& text);

    std::vector<std::string> FParameters;
    // The pictures read so far in this build, by location: a skin that shows
    // one picture for many items reads it once, and the items share it.
    std::map<AnsiString, QImage> FItemImages;
    std::map<AnsiString, TPicture> FPictures;
};

} // namespace lurvika
