// Fixture: the built Glyphwell.dll mapped as a resource image for the whole test suite.
#pragma once

#include "tests/windows/resources/ResourceModule.h"

#include <gtest/gtest.h>

#include <memory>

namespace glyphwell::test {

class GlyphwellResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_module = std::make_unique<ResourceModule>(GlyphwellDllPath());
    }
    static void TearDownTestSuite() { s_module.reset(); }

    void SetUp() override {
        ASSERT_NE(module(), nullptr) << "cannot map the DLL, error " << GetLastError();
    }

    static HMODULE module() { return s_module ? s_module->handle() : nullptr; }

private:
    static inline std::unique_ptr<ResourceModule> s_module;
};

} // namespace glyphwell::test
