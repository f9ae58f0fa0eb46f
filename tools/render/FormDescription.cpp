/*
 * Builds a JSON description of the launcher's main window. DescribeForm walks the direct children
 * of the form's background panel and passes each TControl to DescribeControl. It then wraps the
 * resulting array with the form's and panel's geometry and colours, the image-list count and the
 * recorded error. DescribeControl records geometry and visibility for every control, names only
 * three known form members, and adds fields chosen by runtime type. DescribeFont and Text convert
 * the font and string values shared by the label and link cases.
 */
#include "tools/render/FormDescription.h"

#include "app/Main.h"
#include "launch/TBXLink2.h"
#include "platform/vcl/AnsiText.h"
#include "platform/vcl/Label.h"

#include <QJsonArray>

namespace lurvika {

namespace {

QJsonObject DescribeFont(const TFont& font) {
    return QJsonObject{{"name", AnsiToQString(font.Name)},
                       {"size", font.Size},
                       {"color", ColorText(font.Color)},
                       {"bold", font.Style.Has(TFontStyle::fsBold)},
                       {"italic", font.Style.Has(TFontStyle::fsItalic)},
                       {"underline", font.Style.Has(TFontStyle::fsUnderline)},
                       {"strikeout", font.Style.Has(TFontStyle::fsStrikeOut)}};
}

QString Text(const AnsiString& text) {
    return AnsiToQString(text);
}

QJsonObject DescribeControl(const TFrmMain& form, const TControl& control) {
    QJsonObject o{{"name", QString()},          {"left", control.Left()},
                  {"top", control.Top()},       {"width", control.Width()},
                  {"height", control.Height()}, {"visible", control.Visible()}};
    // Identity, not type, decides the name: the control's address is compared with three form
    // members, and any other control keeps the empty name.
    if (&control == form.BackGroundImg)
        o["name"] = "BackGroundImg";
    else if (&control == form.CloseBtn)
        o["name"] = "CloseBtn";
    else if (&control == form.Image1)
        o["name"] = "Image1";

    // The casts are tried in this order and the first match wins, so a control that is several of
    // these types gets the earliest kind. A control matching none has no "kind" key, only name,
    // geometry and visibility.
    if (const auto* image = dynamic_cast<const TImage*>(&control)) {
        o["kind"] = "image";
        o["autoSize"] = image->AutoSize();
        o["center"] = image->Center();
        o["stretch"] = image->Stretch();
        o["transparent"] = image->Transparent();
        // Any alignment other than alClient is reported as "none".
        o["align"] = image->Align() == TAlign::alClient ? "client" : "none";
        // An empty picture reports 0 for both sides instead of asking the picture for its size.
        o["pictureWidth"] = image->Picture().Empty() ? 0 : image->Picture().Width();
        o["pictureHeight"] = image->Picture().Empty() ? 0 : image->Picture().Height();
    } else if (const auto* label = dynamic_cast<const TJvLabel*>(&control)) {
        o["kind"] = "label";
        o["caption"] = Text(label->Caption());
        o["font"] = DescribeFont(label->Font());
        o["shadowColor"] = ColorText(label->ShadowColor());
        o["shadowSize"] = label->ShadowSize();
        o["shadowPosition"] = label->ShadowPos();
        o["angle"] = label->Angle();
        o["imageIndex"] = label->ImageIndex();
    } else if (const auto* link = dynamic_cast<const TTBXLink2*>(&control)) {
        o["kind"] = "link";
        o["caption"] = Text(link->Caption());
        o["font"] = DescribeFont(link->Font());
        o["command"] = Text(link->Command());
        o["startMode"] = link->StartMode();
        o["showWindow"] = link->ShowWindow();
        o["margins"] = QJsonObject{{"left", link->Margins().Left},
                                   {"top", link->Margins().Top},
                                   {"right", link->Margins().Right},
                                   {"bottom", link->Margins().Bottom}};
        o["imageIndex"] = link->ImageIndex();
        // Only whether an image list is attached is recorded, not what it holds.
        o["hasImageList"] = link->Images() != nullptr;
    } else if (const auto* button = dynamic_cast<const TPngSpeedButton*>(&control)) {
        o["kind"] = "button";
        o["caption"] = Text(button->Caption());
        o["hint"] = Text(button->Hint());
        o["hasImage"] = !button->PngImage().isNull();
    }
    return o;
}

} // namespace

// Wraps ColorToHex's std::string result as a QString; the form, panel, font and shadow colours all
// go through here.
QString ColorText(std::uint32_t color) {
    return QString::fromStdString(ColorToHex(color));
}

QJsonObject DescribeForm(const TFrmMain& form, const std::optional<std::string>& error) {
    // Only direct children of the panel that are TControl are described, in the order children()
    // returns them; other QObjects are skipped.
    QJsonArray controls;
    for (const QObject* child : form.BackGroundPnl->children())
        if (const auto* control = dynamic_cast<const TControl*>(child))
            controls.append(DescribeControl(form, *control));
    // An absent error becomes JSON null, so readers can tell "no error" apart from any message
    // text.
    return QJsonObject{{"error", error ? QJsonValue(AnsiToQString(*error)) : QJsonValue()},
                       {"form", QJsonObject{{"left", form.Left()},
                                            {"top", form.Top()},
                                            {"width", form.Width()},
                                            {"height", form.Height()},
                                            {"borderWidth", form.BorderWidth()},
                                            {"color", ColorText(form.Color())}}},
                       {"panel", QJsonObject{{"width", form.BackGroundPnl->Width()},
                                             {"height", form.BackGroundPnl->Height()},
                                             {"color", ColorText(form.BackGroundPnl->Color())}}},
                       {"imageCount", form.PngImageList64.Count()},
                       {"controls", controls}};
}

} // namespace lurvika
