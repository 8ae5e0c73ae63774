// The module as a frei0r host sees it before any frame: its description,
// its parameters, their defaults and how values are kept.
#include <cstring>
#include <string>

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
    EXPECT_EQ(info.major_version, 1);
    EXPECT_EQ(info.minor_version, 0);
    EXPECT_EQ(info.num_params, 4);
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
    const Expected expected[] = {{"centre", F0R_PARAM_POSITION},
                                 {"reverse", F0R_PARAM_BOOL},
                                 {"softness", F0R_PARAM_DOUBLE},
                                 {"renderer", F0R_PARAM_STRING}};
    for (int index = 0; index < 4; ++index) {
        f0r_param_info_t info{};
        info.type = -1;
        module.getParamInfo(&info, index);
        EXPECT_STREQ(info.name, expected[index].name) << index;
        EXPECT_EQ(info.type, expected[index].type) << index;
        ASSERT_NE(info.explanation, nullptr) << index;
        EXPECT_GT(std::strlen(info.explanation), 0u) << index;
    }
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
    f0r_param_position_t Centre() const {
        f0r_param_position_t centre{-7.0, -7.0};
        module_.getParamValue(instance_, &centre, kCentre);
        return centre;
    }
    double Number(ModuleParam index) const {
        double value = -7.0;
        module_.getParamValue(instance_, &value, index);
        return value;
    }
    std::string Renderer() const {
        f0r_param_string value = nullptr;
        module_.getParamValue(instance_, &value, kRenderer);
        return value ? value : "(null)";
    }
    void SetNumber(ModuleParam index, double value) { module_.setParamValue(instance_, &value, index); }
    void SetRenderer(const char* name) {
        f0r_param_string value = const_cast<char*>(name);
        module_.setParamValue(instance_, &value, kRenderer);
    }

    const Frei0rModule& module_ = LoadedModule();
    f0r_instance_t instance_ = nullptr;
};

TEST_F(Params, DefaultsAreACentredHardEdgedOpeningShape) {
    EXPECT_EQ(Centre().x, 0.5);
    EXPECT_EQ(Centre().y, 0.5);
    EXPECT_EQ(Number(kReverse), 0.0);
    EXPECT_EQ(Number(kSoftness), 0.0);
    EXPECT_EQ(Renderer(), "auto");
}

TEST_F(Params, ValuesRoundTripAndAreHeldToTheirRange) {
    struct CentreCase {
        f0r_param_position_t set, get;
    };
    const CentreCase centres[] = {{{0.2, 0.75}, {0.2, 0.75}},
                                  {{0.0, 1.0}, {0.0, 1.0}},
                                  {{-0.5, 1.5}, {0.0, 1.0}},
                                  {{1e300, -1e300}, {1.0, 0.0}}};
    for (const CentreCase& c : centres) {
        f0r_param_position_t value = c.set;
        module_.setParamValue(instance_, &value, kCentre);
        EXPECT_EQ(Centre().x, c.get.x) << c.set.x;
        EXPECT_EQ(Centre().y, c.get.y) << c.set.y;
    }

    // frei0r's booleans: [0, 0.5[ is false.
    const double booleans[][2] = {{1.0, 1.0}, {0.5, 1.0}, {0.49, 0.0}, {0.0, 0.0}, {0.7, 1.0}};
    for (const auto& b : booleans) {
        SetNumber(kReverse, b[0]);
        EXPECT_EQ(Number(kReverse), b[1]) << b[0];
    }

    const double softness[][2] = {{0.25, 0.25}, {1.0, 1.0}, {3.0, 1.0}, {-1.0, 0.0}, {0.0, 0.0}};
    for (const auto& s : softness) {
        SetNumber(kSoftness, s[0]);
        EXPECT_EQ(Number(kSoftness), s[1]) << s[0];
    }
}

TEST_F(Params, RendererNamesAreCopiedAndUnknownOnesIgnored) {
    char name[8];
    std::strcpy(name, "fpu");
    SetRenderer(name);
    std::strcpy(name, "xxx");  // the module keeps its own copy
    EXPECT_EQ(Renderer(), "fpu");
    SetRenderer("sse");
    EXPECT_EQ(Renderer(), "sse");
    SetRenderer("gpu");
    EXPECT_EQ(Renderer(), "sse");
    SetRenderer("");
    EXPECT_EQ(Renderer(), "sse");
    SetRenderer(nullptr);
    EXPECT_EQ(Renderer(), "sse");
    SetRenderer("auto");
    EXPECT_EQ(Renderer(), "auto");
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
