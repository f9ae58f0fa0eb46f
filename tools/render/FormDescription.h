#pragma once

#include <QJsonObject>
#include <optional>
#include <string>

namespace lurvika {

class TFrmMain;

// The colour as six upper-case hexadecimal digits, red first.
QString ColorText(std::uint32_t color);

// A description of the built window: the form, the panel, the image list and
// every control on the panel in painting order, the first painted first.
// `error` is the message the error box showed, if any.
QJsonObject DescribeForm(const TFrmMain& form, const std::optional<std::string>& error);

} // namespace lurvika
