// The whole window build on any skin document, offscreen, with every HTTP
// transfer, single or in a group, answered "refused" (this target defines
// both itself, so the real ones are never linked), so that no input reaches
// beyond this machine.
#include "FuzzSupport.h"
#include "app/Main.h"
#include "data/FunctionsCommon.h"
#include "platform/net/InternetTransfer.h"
#include "platform/net/InternetTransferGroup.h"
#include "platform/vcl/Application.h"

#include <cstdint>

namespace lurvika {

namespace {
TTransferResult Refused() {
    TTransferResult result;
    result.Failure = TTransferFailure::tfRefused;
    result.Reason = "connection refused";
    return result;
}
} // namespace

TTransferResult InternetGet(std::string_view, const TBodySink&, const TTransferLimits&) {
    return Refused();
}

void InternetGetGroup(std::vector<TGroupTransfer>& transfers, int) {
    for (TGroupTransfer& transfer : transfers)
        transfer.Result = Refused();
}

} // namespace lurvika

namespace {

class TDiscardingErrorBox : public lurvika::TErrorBox {
public:
    void ShowError(const std::string&, const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("skin.xml", fuzz::AsText(data, size));
    lurvika::EnvApplication = lurvika::TEnvApplication{};
    lurvika::TApplication application(std::make_unique<TDiscardingErrorBox>());
    application.SetScreenSize(QSize(1280, 1024));
    // Z:\ is the root of the file system; both locations name the document,
    // so no built-in location is tried.
    const std::string location = "Z:" + path;
    auto& form = application.CreateForm<lurvika::TFrmMain>(
        std::vector<std::string>{"lurvika", "/CONF:" + location, "/BCONF:" + location});
    form.ShowForm();
    return 0;
}
