// A click that starts nothing is told on standard error.
#include "launch/FunctionsSys.h"
#include "platform/proc/ProcessCreation.h"
#include "support/LogCapture.h"
#include "support/RecordingProcessLayer.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

TEST(RunProcess, ADetachedStartThatFailsIsToldAndOneThatWorksIsNot) {
    RecordingProcessLayer layer;
    {
        LogCapture log;
        layer.Error = ENOENT;
        // The layer's Error makes the start fail with that errno.
        EXPECT_FALSE(RunProcess("C:\\Tools\\editor.exe -n", 1, layer));
        // Exactly one warning, naming the command line as written and the system's text for the
        // error.
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{"lurvika.launch: could not start "
                                                           "\"C:\\Tools\\editor.exe -n\": No "
                                                           "such file or directory"});
    }
    LogCapture log;
    layer.Error = 0;
    EXPECT_TRUE(RunProcess("prog", 1, layer));
    // A successful start writes no log lines at all.
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
