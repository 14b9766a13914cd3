/*
 * Checks how the emulator's window is picked from a list of window titles and how the calculator
 * model is read from the title. The first title that contains the emulator's name in any case
 * wins, even if it names no model. The model is a separate, case-sensitive search in a fixed
 * order, and both see only the start of a long title.
 */
#include <gtest/gtest.h>

#include "core/CalculatorModel.h"

using namespace core;
using M = CalculatorModel;

TEST(ModelFromTitle, FirstTextInTheFixedOrderDecides) {
    struct Case { const char* title; M model; };
    // The order matters where one text contains another: "TI-83+" has to be tried before "TI-83",
    // and "TI-92+" before "TI-92", or the plus models would never be found.
    const Case cases[] = {
        {"Virtual TI - TI-82", M::TI82},
        {"Virtual TI - TI-83+", M::TI83Plus},
        {"Virtual TI - TI-83 Plus", M::TI83},  // no "TI-83+" text
        {"Virtual TI - TI-83", M::TI83},
        {"Virtual TI - TI-85", M::TI85},
        {"Virtual TI - TI-86", M::TI86},
        {"Virtual TI - TI-89", M::TI89},
        {"Virtual TI - TI-92+", M::TI92Plus},
        {"Virtual TI - TI-92", M::TI92},
        {"TI-92 and TI-82", M::TI82},  // TI-82 is tested first
        {"virtual ti - ti-89", M::None},  // model texts are case-sensitive
        {"Virtual TI", M::None},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelFromTitle(c.title), c.model) << c.title;
}

TEST(DetectEmulator, TopmostMatchingTitleWinsInAnyCase) {
    const std::vector<std::string> titles = {"", "Notepad", "virtual ti folder", "Virtual TI - TI-89"};
    const auto found = DetectEmulator(titles);
    ASSERT_TRUE(found.index);
    EXPECT_EQ(*found.index, 2u);  // the folder is higher and names no model
    EXPECT_EQ(found.model, M::None);
}

TEST(DetectEmulator, NoMatchGivesNothing) {
    const std::vector<std::string> titles = {"", "Program Manager", "VIRTUAL T I"};
    EXPECT_FALSE(DetectEmulator(titles).index);
    EXPECT_FALSE(DetectEmulator({}).index);
}

TEST(DetectEmulator, OnlyTheFirst254CharactersOfATitleCount) {
    const std::string pad(244, 'x');
    const std::vector<std::string> inside = {pad + "VIRTUAL TI"};  // ends at 254
    const std::vector<std::string> outside = {pad + "xVIRTUAL TI"};  // last character is the 255th
    EXPECT_TRUE(DetectEmulator(inside).index);
    EXPECT_FALSE(DetectEmulator(outside).index);
    // 11 + 238 + 5 = 254, so "TI-89" just fits. With 239 fill characters its 9 is cut off, and
    // "TI-8" names no model.
    const std::vector<std::string> modelCut = {"Virtual TI " + std::string(238, 'y') + "TI-89"};
    EXPECT_EQ(modelCut[0].size(), 254u);
    EXPECT_EQ(DetectEmulator(modelCut).model, M::TI89);
    const std::vector<std::string> modelOut = {"Virtual TI " + std::string(239, 'y') + "TI-89"};
    EXPECT_EQ(DetectEmulator(modelOut).model, M::None);
}
