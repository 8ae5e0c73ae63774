// The module as a frei0r host sees it before any frame: its description,
// its parameters, their defaults and how values are kept.
#include <cstring>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r_module.h"

namespace {

TEST(PluginInfo, DescribesAnRgbaMixer2) {
    const Frei0rModule& module = LoadedModule();
    ASSERT_NE(module.getPluginInfo, nullptr);
    f0r_plugin_info_t info{};
    module.getPluginInfo(&info);
    EXPECT_STREQ(info.name, "reveal");
    EXPECT_STREQ(info.author, "reveal developers");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_MIXER2);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    EXPECT_EQ(info.major_version, 2);
    EXPECT_EQ(info.minor_version, 0);
    EXPECT_EQ(info.num_params, kParamCount);
    ASSERT_NE(info.explanation, nullptr);
    EXPECT_GT(std::strlen(info.explanation), 10u);
    EXPECT_EQ(std::strchr(info.explanation, '\n'), nullptr) << "one line";
}

TEST(ParamInfo, NamesAndTypesOfEveryParameter) {
    const Frei0rModule& module = LoadedModule();
    ASSERT_NE(module.getParamInfo, nullptr);
    struct Expected {
        const char* name;
        int type;
    };
    // MLT sets only double, bool, colour and string parameters, so the
    // centre is two doubles. The renderer is a double too: GStreamer hands a
    // string parameter over as the string itself, not as a pointer to it.
    const Expected expected[kParamCount] = {{"position", F0R_PARAM_DOUBLE},  {"centre x", F0R_PARAM_DOUBLE},
                                            {"centre y", F0R_PARAM_DOUBLE},  {"reverse", F0R_PARAM_BOOL},
                                            {"soft edge", F0R_PARAM_DOUBLE}, {"renderer", F0R_PARAM_DOUBLE}};
    for (int index = 0; index < kParamCount; ++index) {
        f0r_param_info_t info{};
        info.type = -1;
        module.getParamInfo(&info, index);
        EXPECT_STREQ(info.name, expected[index].name) << index;
        EXPECT_EQ(info.type, expected[index].type) << index;
        ASSERT_NE(info.explanation, nullptr) << index;
        EXPECT_GT(std::strlen(info.explanation), 0u) << index;
    }
}

// The guide's table of parameters (docs/frei0r.md) is the module's: every
// parameter in its order with its type, and each default it states the one
// a new instance holds.
TEST(ParamInfo, TheGuideListsEveryParameterAsTheModuleHasIt) {
    const Frei0rModule& module = LoadedModule();
    std::ifstream guide(REVEAL_FREI0R_GUIDE);
    ASSERT_TRUE(guide) << REVEAL_FREI0R_GUIDE;
    const std::regex row(R"(^\| `([a-z ]+)` \| (double|bool) \|(.*)\|$)");
    const std::regex stated(R"(default ([0-9.]+))");
    struct Row {
        std::string name;
        int type;
        std::string meaning;
    };
    std::vector<Row> rows;
    for (std::string line; std::getline(guide, line);) {
        std::smatch match;
        if (std::regex_match(line, match, row))
            rows.push_back({match[1], match[2] == "bool" ? F0R_PARAM_BOOL : F0R_PARAM_DOUBLE, match[3]});
    }
    ASSERT_EQ(rows.size(), std::size_t(kParamCount));
    f0r_instance_t instance = module.construct(16, 8);
    ASSERT_NE(instance, nullptr);
    for (int index = 0; index < kParamCount; ++index) {
        f0r_param_info_t info{};
        module.getParamInfo(&info, index);
        EXPECT_EQ(rows[std::size_t(index)].name, info.name) << index;
        EXPECT_EQ(rows[std::size_t(index)].type, info.type) << info.name;
        std::smatch match;
        if (std::regex_search(rows[std::size_t(index)].meaning, match, stated)) {
            double value = -7.0;
            module.getParamValue(instance, &value, index);
            EXPECT_EQ(std::stod(match[1]), value) << info.name;
        }
    }
    module.destruct(instance);
}

// One instance per test; every parameter read back through the API.
class Params : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module_.construct, nullptr);
        instance_ = module_.construct(16, 8);
        ASSERT_NE(instance_, nullptr);
    }
    void TearDown() override {
        if (instance_) module_.destruct(instance_);
    }
    double Number(ModuleParam index) const {
        double value = -7.0;
        module_.getParamValue(instance_, &value, index);
        return value;
    }
    void SetNumber(ModuleParam index, double value) { module_.setParamValue(instance_, &value, index); }

    const Frei0rModule& module_ = LoadedModule();
    f0r_instance_t instance_ = nullptr;
};

TEST_F(Params, DefaultsAreACentredHardEdgedOpeningShapeAtTheStart) {
    EXPECT_EQ(Number(kPosition), 0.0);
    EXPECT_EQ(Number(kCentreX), 0.5);
    EXPECT_EQ(Number(kCentreY), 0.5);
    EXPECT_EQ(Number(kReverse), 0.0);
    EXPECT_EQ(Number(kSoftEdge), 0.0);
    EXPECT_EQ(Number(kRenderer), 0.0);
}

TEST_F(Params, ValuesRoundTripAndAreHeldToTheirRange) {
    // position, the centre and the soft edge from 0 to 1 (the range a
    // frei0r double has, which GStreamer shows); NaN is 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double unit[][2] = {{0.2, 0.2}, {0.0, 0.0}, {1.0, 1.0}, {-0.5, 0.0}, {1.5, 1.0}, {1e300, 1.0}, {nan, 0.0}};
    for (ModuleParam index : {kPosition, kCentreX, kCentreY}) {
        for (const auto& u : unit) {
            SetNumber(index, u[0]);
            EXPECT_EQ(Number(index), u[1]) << "parameter " << index << " set to " << u[0];
        }
    }
    const double softEdge[][2] = {{0.05, 0.05}, {0.5, 0.5},  {0.75, 0.75}, {1.0, 1.0},
                                  {3.0, 1.0},   {-1.0, 0.0}, {nan, 0.0}};
    for (const auto& s : softEdge) {
        SetNumber(kSoftEdge, s[0]);
        EXPECT_EQ(Number(kSoftEdge), s[1]) << s[0];
    }
    // Each parameter keeps its own value.
    SetNumber(kPosition, 0.25);
    SetNumber(kCentreX, 0.125);
    SetNumber(kCentreY, 0.875);
    SetNumber(kSoftEdge, 0.0625);
    EXPECT_EQ(Number(kPosition), 0.25);
    EXPECT_EQ(Number(kCentreX), 0.125);
    EXPECT_EQ(Number(kCentreY), 0.875);
    EXPECT_EQ(Number(kSoftEdge), 0.0625);

    // frei0r's booleans: [0, 0.5[ is false.
    const double booleans[][2] = {{1.0, 1.0}, {0.5, 1.0}, {0.49, 0.0}, {0.0, 0.0}, {0.7, 1.0}};
    for (const auto& b : booleans) {
        SetNumber(kReverse, b[0]);
        EXPECT_EQ(Number(kReverse), b[1]) << b[0];
    }
}

TEST_F(Params, RendererValuesGoToTheNearestNamedOne) {
    // 0 automatic, 0.5 SSE, 1 FPU.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[][2] = {{0.5, 0.5}, {1.0, 1.0}, {0.0, 0.0}, {0.3, 0.5},  {0.74, 0.5},
                               {0.8, 1.0}, {7.0, 1.0}, {0.2, 0.0}, {-3.0, 0.0}, {nan, 0.0}};
    for (const auto& c : cases) {
        SetNumber(kRenderer, c[0]);
        EXPECT_EQ(Number(kRenderer), c[1]) << c[0];
    }
}

TEST(Construct, AnySizeButAnEmptyOne) {
    const Frei0rModule& module = LoadedModule();
    ASSERT_NE(module.construct, nullptr);
    EXPECT_EQ(module.construct(0, 8), nullptr);
    EXPECT_EQ(module.construct(8, 0), nullptr);
    for (const auto& size : {std::pair{1u, 1u}, std::pair{7u, 5u}, std::pair{1920u, 1080u}}) {
        f0r_instance_t instance = module.construct(size.first, size.second);
        EXPECT_NE(instance, nullptr) << size.first << "x" << size.second;
        if (instance) module.destruct(instance);
    }
}

}  // namespace
