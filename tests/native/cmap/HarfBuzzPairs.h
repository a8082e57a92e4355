// What HarfBuzz reports as a face's variation sequences, as (code point, IVS selector) pairs: the
// peer that the real-font tests and the benchmark compare the reader with.
#pragma once

#include "variants/CoverageList.h"
#include "variants/IvsSelector.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glyphwell::test {

struct HbBlobRelease {
    void operator()(hb_blob_t* blob) const noexcept { hb_blob_destroy(blob); }
};
struct HbFaceRelease {
    void operator()(hb_face_t* face) const noexcept { hb_face_destroy(face); }
};
struct HbSetRelease {
    void operator()(hb_set_t* set) const noexcept { hb_set_destroy(set); }
};
using HbBlob = std::unique_ptr<hb_blob_t, HbBlobRelease>;
using HbFace = std::unique_ptr<hb_face_t, HbFaceRelease>;
using HbSet = std::unique_ptr<hb_set_t, HbSetRelease>;

// A blob over bytes that the caller keeps alive; HarfBuzz copies nothing.
inline HbBlob BlobOver(std::span<const std::uint8_t> bytes) {
    return HbBlob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                 nullptr, nullptr));
}

// Replaces pairs with the distinct pairs that HarfBuzz collects for the face's IVS selectors, by
// selector and then by code point, as HarfBuzz gives them; sorted by code point and then by
// selector when sortByCodePoint is set.
inline void CollectHarfBuzzIvsPairs(hb_face_t* face, std::vector<CoveragePair>& pairs,
                                    bool sortByCodePoint) {
    pairs.clear();
    const HbSet selectors(hb_set_create());
    const HbSet unicodes(hb_set_create());
    hb_face_collect_variation_selectors(face, selectors.get());
    hb_codepoint_t selector = HB_SET_VALUE_INVALID;
    while (hb_set_next(selectors.get(), &selector)) {
        if (!IsIvsSelector(selector)) {
            continue;
        }
        hb_set_clear(unicodes.get());
        hb_face_collect_variation_unicodes(face, selector, unicodes.get());
        hb_codepoint_t codePoint = HB_SET_VALUE_INVALID;
        while (hb_set_next(unicodes.get(), &codePoint)) {
            pairs.push_back(CoveragePair{codePoint, selector});
        }
    }
    if (sortByCodePoint) {
        std::sort(pairs.begin(), pairs.end());
    }
}

// The face's English family name (name ID 1), or "".
inline std::string FamilyName(hb_face_t* face) {
    char text[256] = {};
    unsigned size = sizeof text;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, hb_language_from_string("en", -1), &size,
                        text);
    return text;
}

// The index of the blob's first face whose English family name is family, or nothing.
inline std::optional<unsigned> FaceIndexOf(hb_blob_t* blob, const std::string& family) {
    const unsigned faces = hb_face_count(blob);
    for (unsigned index = 0; index < faces; ++index) {
        if (FamilyName(HbFace(hb_face_create(blob, index)).get()) == family) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace glyphwell::test
