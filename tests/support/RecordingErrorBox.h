#pragma once

// An error box that shows nothing: it keeps each message in a list that the
// test owns, since the application owns the box itself.

#include "platform/vcl/Application.h"

#include <string>
#include <vector>

class RecordingErrorBox : public lurvika::TErrorBox {
public:
    explicit RecordingErrorBox(std::vector<std::string>& messages) : FMessages(messages) {}
    void ShowError(const std::string&, const std::string& message) override {
        FMessages.push_back(message);
    }

private:
    std::vector<std::string>& FMessages;
};
