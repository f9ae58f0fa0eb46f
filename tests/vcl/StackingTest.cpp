// The stacking order of controls on a panel: graphic controls stay under every
// windowed sibling, in their order of creation and BringToFront. The panel
// keeps its answer to "which windowed child is lowest" between additions, so
// each step below checks that a kept answer never outlives what it describes.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Image.h"

#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

using namespace lurvika;

namespace {

struct Board {
    TPanel Panel;
    TPanel Elsewhere;
    std::map<std::string, TControl*> Controls;

    // "g..." names a graphic control, "w..." a windowed one.
    void Add(const std::string& name) {
        TControl* control = name[0] == 'g' ? static_cast<TControl*>(new TImage())
                                           : static_cast<TControl*>(new TPanel());
        control->setObjectName(QString::fromStdString(name));
        control->SetParentControl(&Panel);
        Controls[name] = control;
    }

    // The panel's controls, bottom first.
    std::string Order() const {
        std::string order;
        for (QObject* child : Panel.children())
            order += (order.empty() ? "" : " ") + child->objectName().toStdString();
        return order;
    }
};

struct Step {
    const char* action; // "+name" adds, "^name" brings to front, "-name" deletes,
                        // ">name" moves the control to another panel
    const char* order;  // the panel's stacking order afterwards, bottom first
};

struct StackingCase {
    const char* name;
    std::vector<Step> steps;
};

class Stacking : public testing::TestWithParam<StackingCase> {};

TEST_P(Stacking, GraphicControlsStayUnderWindowedOnes) {
    Board board;
    for (const Step& step : GetParam().steps) {
        const std::string name = step.action + 1;
        switch (step.action[0]) {
        case '+':
            board.Add(name);
            break;
        case '^':
            board.Controls.at(name)->BringToFront();
            break;
        case '-':
            delete board.Controls.at(name);
            break;
        case '>':
            board.Controls.at(name)->SetParentControl(&board.Elsewhere);
            break;
        }
        EXPECT_EQ(board.Order(), step.order) << "after " << step.action;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panel, Stacking,
    testing::Values(
        StackingCase{
            "GraphicOnesInOrderOfCreation",
            {{"+g1", "g1"}, {"+g2", "g1 g2"}, {"+w1", "g1 g2 w1"}, {"+g3", "g1 g2 g3 w1"}}},
        StackingCase{
            "FirstWindowedAfterGraphicOnes",
            {{"+g1", "g1"}, {"+w1", "g1 w1"}, {"+w2", "g1 w1 w2"}, {"+g2", "g1 g2 w1 w2"}}},
        StackingCase{"LowestWindowedBroughtToFront",
                     {{"+w1", "w1"},
                      {"+w2", "w1 w2"},
                      {"+g1", "g1 w1 w2"},
                      {"^w1", "g1 w2 w1"},
                      {"+g2", "g1 g2 w2 w1"},
                      {"^g1", "g2 g1 w2 w1"}}},
        StackingCase{"LowestWindowedDeleted",
                     {{"+w1", "w1"},
                      {"+g1", "g1 w1"},
                      {"+w2", "g1 w1 w2"},
                      {"-w1", "g1 w2"},
                      {"+g2", "g1 g2 w2"}}},
        StackingCase{"LowestWindowedMovedAway",
                     {{"+w1", "w1"},
                      {"+g1", "g1 w1"},
                      {">w1", "g1"},
                      {"+g2", "g1 g2"},
                      {"+w2", "g1 g2 w2"},
                      {"+g3", "g1 g2 g3 w2"}}},
        StackingCase{"LastWindowedDeletedThenAnotherComes",
                     {{"+g1", "g1"},
                      {"+w1", "g1 w1"},
                      {"+g2", "g1 g2 w1"},
                      {"-w1", "g1 g2"},
                      {"+g3", "g1 g2 g3"},
                      {"+w2", "g1 g2 g3 w2"},
                      {"+g4", "g1 g2 g3 g4 w2"}}}),
    [](const testing::TestParamInfo<StackingCase>& info) { return info.param.name; });

} // namespace
