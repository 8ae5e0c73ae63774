// The one way a test suite parameterised on the renderer runs on both.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/mask_kernel.h"

inline auto BothRenderers() { return ::testing::Values(Renderer::Sse, Renderer::Fpu); }

// Instantiates Suite (a TestWithParam<Renderer>) once per renderer, each
// instance named after its renderer.
#define INSTANTIATE_ON_BOTH_RENDERERS(Suite)   \
    INSTANTIATE_TEST_SUITE_P(                  \
        BothRenderers, Suite, BothRenderers(), \
        [](const ::testing::TestParamInfo<Renderer>& info) { return std::string(RendererName(info.param)); })
