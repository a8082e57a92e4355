// What the properties dialog asks of a custom bar: to move to another side, to prepare its image
// font's coverage and to rebuild its list. Each is the bar's own operation where the bar has it;
// the variant operations are called with the bar's fields otherwise.
#pragma once

#include "variants/VariantBarOperations.h"

namespace glyphwell::properties {

template <class Bar>
variants::BarFields FieldsOf(Bar& bar) {
    return {bar.m_frame != nullptr ? bar.m_frame->m_hwndMain : nullptr, bar.m_hWnd, bar.m_hwndList,
            &bar.m_busy, &bar.m_base};
}

template <class Bar>
void SetBarPosition(Bar& bar, int position) {
    if constexpr (requires { bar.SetPosition(position); }) {
        bar.SetPosition(position);
    }
}

template <class Bar>
void PrepareBarFontCoverage(Bar& bar) {
    if constexpr (requires { bar.PrepareFontCoverage(); }) {
        bar.PrepareFontCoverage();
    } else {
        variants::PrepareFontCoverage(FieldsOf(bar));
    }
}

template <class Bar>
void RefreshBarList(Bar& bar) {
    if constexpr (requires { bar.RefreshVariantList(true); }) {
        bar.RefreshVariantList(true);
    } else {
        variants::RefreshVariantList(FieldsOf(bar), true);
    }
}

} // namespace glyphwell::properties
