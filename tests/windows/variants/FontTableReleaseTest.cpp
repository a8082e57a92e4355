// The 'cmap' table that a font face hands out goes back to it exactly when the face handed it out,
// on every way out of the read: a face of our own counts the calls.
#include "variants/FontTableAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace glyphwell::test {
namespace {

// COM interfaces have no virtual destructor: objects go through Release, and this one lives on the
// stack of the test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// Answers TryGetFontTable as told and counts ReleaseFontTable per context; nothing else is used.
class CountingFontFace final : public IDWriteFontFace {
public:
    // Returned as it stands by TryGetFontTable, whatever the other fields say: a test can pair a
    // failure code with outputs that look valid.
    HRESULT answer = S_OK;
    // FALSE makes the face report a null pointer and size 0 while the call itself still succeeds,
    // unless answer is changed too.
    BOOL exists = TRUE;
    // The tests look only at the length, four bytes, and not at the values. The face hands out a
    // pointer into this array, not a copy.
    std::array<uint8_t, 4> table{0, 0, 0, 1};
    UINT32 askedTag = 0;
    int released = 0;
    // Holds the context of the latest release only; released tells whether there was more than
    // one.
    void* releasedContext = nullptr;

    HRESULT STDMETHODCALLTYPE TryGetFontTable(UINT32 tag, const void** data, UINT32* size,
                                              void** context, BOOL* tableExists) override {
        askedTag = tag;
        *data = exists ? table.data() : nullptr;
        *size = exists ? static_cast<UINT32>(table.size()) : 0;
        *context = this;
        *tableExists = exists;
        // The outputs are filled in even when answer is a failure, context included. A reader that
        // went by tableExists or the context instead of the HRESULT would therefore release here
        // and be counted.
        return answer;
    }
    void STDMETHODCALLTYPE ReleaseFontTable(void* context) override {
        ++released;
        releasedContext = context;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A constant count, because the object belongs to the test's stack frame and must not delete
    // itself. Unbalanced AddRef and Release calls thus go unnoticed by these tests.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWRITE_FONT_FACE_TYPE STDMETHODCALLTYPE GetType() override {
        return DWRITE_FONT_FACE_TYPE_TRUETYPE;
    }
    HRESULT STDMETHODCALLTYPE GetFiles(UINT32*, IDWriteFontFile**) override { return E_NOTIMPL; }
    UINT32 STDMETHODCALLTYPE GetIndex() override { return 0; }
    DWRITE_FONT_SIMULATIONS STDMETHODCALLTYPE GetSimulations() override {
        return DWRITE_FONT_SIMULATIONS_NONE;
    }
    BOOL STDMETHODCALLTYPE IsSymbolFont() override { return FALSE; }
    void STDMETHODCALLTYPE GetMetrics(DWRITE_FONT_METRICS*) override {}
    UINT16 STDMETHODCALLTYPE GetGlyphCount() override { return 0; }
    HRESULT STDMETHODCALLTYPE GetDesignGlyphMetrics(const UINT16*, UINT32, DWRITE_GLYPH_METRICS*,
                                                    BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetGlyphIndices(const UINT32*, UINT32, UINT16*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetGlyphRunOutline(FLOAT, const UINT16*, const FLOAT*,
                                                 const DWRITE_GLYPH_OFFSET*, UINT32, BOOL, BOOL,
                                                 IDWriteGeometrySink*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRecommendedRenderingMode(FLOAT, FLOAT, DWRITE_MEASURING_MODE,
                                                          IDWriteRenderingParams*,
                                                          DWRITE_RENDERING_MODE*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetGdiCompatibleMetrics(FLOAT, FLOAT, const DWRITE_MATRIX*,
                                                      DWRITE_FONT_METRICS*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetGdiCompatibleGlyphMetrics(FLOAT, FLOAT, const DWRITE_MATRIX*, BOOL,
                                                           const UINT16*, UINT32,
                                                           DWRITE_GLYPH_METRICS*, BOOL) override {
        return E_NOTIMPL;
    }
};
#pragma GCC diagnostic pop

TEST(ReadCmapTableTest, ExistingTableIsReadThenGivenBack) {
    CountingFontFace face;
    size_t seen = 0;
    EXPECT_TRUE(ReadCmapTable(&face, [&](std::span<const uint8_t> bytes) {
        seen = bytes.size();
        // The bytes belong to the face until ReleaseFontTable, so the count must still be 0 while
        // the reader runs.
        EXPECT_EQ(face.released, 0) << "released before the read";
    }));
    // The first letter sits in the lowest byte: 'c' 0x63, 'm' 0x6D, 'a' 0x61, 'p' 0x70, which
    // reads backwards as 0x70616D63.
    EXPECT_EQ(face.askedTag, 0x70616D63u); // 'cmap' as DirectWrite spells it
    EXPECT_EQ(seen, 4u);
    EXPECT_EQ(face.released, 1);
    EXPECT_EQ(face.releasedContext, &face);
}

// A missing table is a successful answer: the reader is still called, with an empty span, and the
// context still has to go back.
TEST(ReadCmapTableTest, MissingTableIsGivenBackToo) {
    CountingFontFace face;
    face.exists = FALSE;
    bool read = false;
    // Starts at 1 so that the 0 expected below can only come from the reader.
    size_t seen = 1;
    EXPECT_TRUE(ReadCmapTable(&face, [&](std::span<const uint8_t> bytes) {
        read = true;
        seen = bytes.size();
    }));
    EXPECT_TRUE(read);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(face.released, 1);
}

TEST(ReadCmapTableTest, FailedRequestGivesNothingBack) {
    CountingFontFace face;
    // exists stays TRUE, so the failure code alone has to keep the reader from running and the
    // context from being released.
    face.answer = E_FAIL;
    bool read = false;
    EXPECT_FALSE(ReadCmapTable(&face, [&](std::span<const uint8_t>) { read = true; }));
    EXPECT_FALSE(read);
    EXPECT_EQ(face.released, 0);
}

TEST(ReadCmapTableTest, ReaderThatThrowsStillGivesTheTableBack) {
    CountingFontFace face;
    // EXPECT_THROW catches the exception once it has left ReadCmapTable, so the count below shows
    // what was released during unwinding.
    EXPECT_THROW(
        (void)ReadCmapTable(&face, [](std::span<const uint8_t>) { throw std::bad_alloc(); }),
        std::bad_alloc);
    EXPECT_EQ(face.released, 1);
}

} // namespace
} // namespace glyphwell::test
