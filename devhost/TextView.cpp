#include "devhost/TextView.h"
#include "devhost/ProcedureWall.h"

#include "devhost/Handles.h"
#include "devhost/HostProtocol.h"
#include "variants/SelectedFontGlyphs.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

namespace devhost {
namespace {

constexpr wchar_t kStateProperty[] = L"GlyphwellDevHostView";

// Which end of the selection is the caret: EM_GETSEL orders the two ends, so the view follows
// every change and decides from the end that stayed put.
struct ViewState {
    TextViewCallbacks* callbacks = nullptr;
    size_t anchor = 0; // view offsets (CR LF text)
    size_t caret = 0;
    size_t notifiedAnchor = 0;
    size_t notifiedCaret = 0;
    int depth = 0;
    bool quiet = false; // changes are not reported (ViewSetDocument)
    // The glyph ids of the view's font, read when a sequence is first drawn with it.
    HFONT glyphsFont = nullptr;
    std::unique_ptr<glyphwell::SelectedFontGlyphs> glyphs;
};

WNDPROC EditProcedure() {
    static const WNDPROC procedure = [] {
        WNDCLASSEXW edit{};
        edit.cbSize = sizeof edit;
        GetClassInfoExW(nullptr, L"EDIT", &edit);
        return edit.lpfnWndProc;
    }();
    return procedure;
}

// Wine's edit control lays its text out with Wine's uniscribe, which keeps one cache per font for
// the whole process and, when two threads create the cache of the same font at once, unlinks the
// wrong one and frees one still listed: the list is corrupt, and its lock ends held for good (a
// view's paint of another thread then waits in usp10's init_script_cache, and so does every call
// to that window). With every view's window on a thread of its own, the views' work in the edit
// control is therefore done one thread at a time. A recursive lock: the edit control sends to
// its own window; nothing it does waits on another thread. Its context menu is a modal loop and
// runs without the lock.
LRESULT CallEdit(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU) {
        return CallWindowProcW(EditProcedure(), view, message, wParam, lParam);
    }
    static std::recursive_mutex editLock;
    const std::lock_guard guard(editLock);
    return CallWindowProcW(EditProcedure(), view, message, wParam, lParam);
}

ViewState* StateOf(HWND view) {
    return static_cast<ViewState*>(GetPropW(view, kStateProperty));
}

std::wstring RawText(HWND view) {
    return WindowText(view);
}

void RawSelection(HWND view, size_t* begin, size_t* end) {
    DWORD start = 0;
    DWORD stop = 0;
    CallEdit(view, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&stop));
    *begin = start;
    *end = stop;
}

void Follow(HWND view, ViewState& state) {
    size_t begin = 0;
    size_t end = 0;
    RawSelection(view, &begin, &end);
    if (begin == end) {
        state.anchor = state.caret = begin;
    } else if (begin == std::min(state.anchor, state.caret) &&
               end == std::max(state.anchor, state.caret)) {
        // unchanged
    } else if (begin == state.anchor) {
        state.caret = end;
    } else if (end == state.anchor) {
        state.caret = begin;
    } else {
        state.anchor = begin;
        state.caret = end;
    }
}

void SetRaw(HWND view, ViewState& state, size_t anchor, size_t caret) {
    CallEdit(view, EM_SETSEL, anchor, static_cast<LPARAM>(caret));
    CallEdit(view, EM_SCROLLCARET, 0, 0);
    state.anchor = anchor;
    state.caret = caret;
}

// Keeps the caret off the middle of a surrogate pair after a key moved it.
void KeepPairsWhole(HWND view, ViewState& state, bool forward) {
    const std::wstring text = RawText(view);
    const size_t snapped = SnapOutOfPair(text, state.caret, forward);
    if (snapped != state.caret) {
        SetRaw(view, state, state.anchor == state.caret ? snapped : state.anchor, snapped);
    }
}

void Report(HWND view, ViewState& state, UINT message) {
    UINT events = 0;
    if (CallEdit(view, EM_GETMODIFY, 0, 0) != 0) {
        CallEdit(view, EM_SETMODIFY, FALSE, 0);
        events |= kEventTextChanged;
        if (message == WM_CHAR) {
            events |= kEventCharTyped;
        }
    }
    if (state.anchor != state.notifiedAnchor || state.caret != state.notifiedCaret) {
        state.notifiedAnchor = state.anchor;
        state.notifiedCaret = state.caret;
        events |= kEventCaretMoved;
    }
    if (events != 0 && !state.quiet && state.callbacks != nullptr && state.callbacks->changed) {
        state.callbacks->changed(view, events);
    }
}

// Restores a device context's state (font, colours, clipping) at the end of a scope.
class SavedDcState {
public:
    explicit SavedDcState(HDC dc) : m_dc(dc), m_saved(SaveDC(dc)) {}
    ~SavedDcState() {
        if (m_saved != 0) {
            RestoreDC(m_dc, m_saved);
        }
    }
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;

private:
    HDC m_dc;
    int m_saved;
};

// The edit control draws a base and its selector with the system's text drawing, which under
// Wine shows the base's ordinary glyph and a box. Over what it drew, each visible sequence that
// the view's font maps to a glyph is drawn again by that glyph id, in the cell that the edit
// control gave the two characters, in its colours (the selection's when selected).
void DrawSequencesByGlyph(HWND view, ViewState& state, HDC dc) {
    const auto font = reinterpret_cast<HFONT>(CallEdit(view, WM_GETFONT, 0, 0));
    if (font == nullptr) {
        return;
    }
    const std::wstring text = RawText(view);
    const auto line = [&](WPARAM index) { return CallEdit(view, EM_LINEINDEX, index, 0); };
    const LRESULT firstLine = CallEdit(view, EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT first = line(static_cast<WPARAM>(firstLine));
    if (first < 0) {
        return;
    }
    const SavedDcState saved(dc);
    SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT client{};
    CallEdit(view, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&client));
    const LONG lineHeight = std::max<LONG>(metrics.tmHeight, 1);
    const LRESULT lastLine = firstLine + (client.bottom - client.top) / lineHeight + 1;
    const LRESULT after = line(static_cast<WPARAM>(lastLine + 1));
    const size_t end = after < 0 ? text.size() : static_cast<size_t>(after);
    const std::vector<SequenceSpan> spans =
        VariationSequencesIn(text, static_cast<size_t>(first), end);
    if (spans.empty()) {
        return;
    }
    if (state.glyphsFont != font || !state.glyphs) {
        state.glyphs = std::make_unique<glyphwell::SelectedFontGlyphs>(dc);
        state.glyphsFont = font;
    }
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    const size_t selectionBegin = std::min(state.anchor, state.caret);
    const size_t selectionEnd = std::max(state.anchor, state.caret);
    for (const SequenceSpan& span : spans) {
        WORD glyph = 0;
        if (!state.glyphs->GlyphOf(span.base, span.selector, glyph)) {
            continue;
        }
        const LRESULT position = CallEdit(view, EM_POSFROMCHAR, span.offset, 0);
        if (position == -1) {
            continue;
        }
        const int x = static_cast<short>(LOWORD(position));
        const int y = static_cast<short>(HIWORD(position));
        // The cell ends where the edit control put the next character; at the end of the text,
        // where the two characters' extent ends.
        int right = x;
        const LRESULT next = CallEdit(view, EM_POSFROMCHAR, span.offset + span.units, 0);
        if (next != -1 && static_cast<short>(HIWORD(next)) == y) {
            right = static_cast<short>(LOWORD(next));
        }
        if (right <= x) {
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.data() + span.offset, static_cast<int>(span.units),
                                  &extent);
            right = x + extent.cx;
        }
        const bool selected = span.offset >= selectionBegin && span.offset < selectionEnd;
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        const RECT cell{x, y, right, y + metrics.tmHeight};
        ExtTextOutW(dc, x, y, ETO_GLYPH_INDEX | ETO_OPAQUE | ETO_CLIPPED, &cell,
                    reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr);
    }
}

// BeginPaint and EndPaint of one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {}
    ~PaintScope() {
        if (m_dc != nullptr) {
            EndPaint(m_window, &m_paint);
        }
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// The edit control paints into the device context it is given in wParam (ours from BeginPaint,
// or the caller's), and the sequences are drawn over its text before EndPaint shows the caret
// again.
LRESULT Paint(HWND view, ViewState& state, WPARAM givenDc) {
    if (givenDc != 0) {
        const LRESULT result = CallEdit(view, WM_PAINT, givenDc, 0);
        DrawSequencesByGlyph(view, state, reinterpret_cast<HDC>(givenDc));
        return result;
    }
    const PaintScope paint(view);
    if (paint.Get() == nullptr) {
        return 0;
    }
    const LRESULT result = CallEdit(view, WM_PAINT, reinterpret_cast<WPARAM>(paint.Get()), 0);
    DrawSequencesByGlyph(view, state, paint.Get());
    return result;
}

LRESULT ViewProcedure(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* state = new ViewState;
        state->callbacks = static_cast<TextViewCallbacks*>(create->lpCreateParams);
        SetPropW(view, kStateProperty, state);
    }
    ViewState* state = StateOf(view);
    if (state == nullptr) {
        return CallEdit(view, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(view, kStateProperty);
        const LRESULT result = CallEdit(view, message, wParam, lParam);
        delete state;
        return result;
    }
    if (message >= kHostMessageFirst && message <= kHostMessageLast &&
        state->callbacks != nullptr && state->callbacks->hostMessage) {
        return state->callbacks->hostMessage(view, message, wParam, lParam);
    }
    if (message == WM_PAINT) {
        return Paint(view, *state, wParam);
    }
    if (message == WM_SETFONT) {
        state->glyphs.reset();
        state->glyphsFont = nullptr;
    }
    if (message == WM_SETREDRAW && state->callbacks != nullptr && state->callbacks->redraw) {
        state->callbacks->redraw(view, wParam != 0 ? TRUE : FALSE);
    }
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (message == WM_KEYDOWN && wParam == VK_DELETE && !ctrl && state->callbacks != nullptr &&
        state->callbacks->command) {
        state->callbacks->command(view, kCmdDeleteAfter);
        return 0;
    }
    if (message == WM_CHAR && wParam == L'\b' && state->callbacks != nullptr &&
        state->callbacks->command) {
        state->callbacks->command(view, kCmdDeleteBefore);
        return 0;
    }
    ++state->depth;
    LRESULT result = 0;
    if (message == EM_SETSEL) {
        result = CallEdit(view, message, wParam, lParam);
        const size_t length = RawText(view).size();
        const auto start = static_cast<INT_PTR>(wParam);
        const auto stop = static_cast<INT_PTR>(lParam);
        if (start == -1) {
            state->anchor = state->caret;
        } else if (start == 0 && stop == -1) {
            state->anchor = 0;
            state->caret = length;
        } else {
            state->anchor = std::min(static_cast<size_t>(std::max<INT_PTR>(start, 0)), length);
            state->caret = stop < 0 ? length : std::min(static_cast<size_t>(stop), length);
        }
        Follow(view, *state);
    } else {
        result = CallEdit(view, message, wParam, lParam);
        Follow(view, *state);
        if (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
            KeepPairsWhole(view, *state, wParam == VK_RIGHT);
        } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                   message == WM_MOUSEMOVE) {
            KeepPairsWhole(view, *state, true);
        }
    }
    --state->depth;
    if (state->depth == 0) {
        Report(view, *state, message);
    }
    return result;
}

ViewState& Required(HWND view) {
    static ViewState none;
    ViewState* state = StateOf(view);
    return state != nullptr ? *state : none;
}

} // namespace

bool RegisterTextViewClass(HINSTANCE instance) {
    WNDCLASSEXW edit{};
    edit.cbSize = sizeof edit;
    if (!GetClassInfoExW(nullptr, L"EDIT", &edit)) {
        return false;
    }
    WNDCLASSEXW view = edit;
    view.cbSize = sizeof view;
    view.lpfnWndProc = ProcedureWall<ViewProcedure>;
    view.hInstance = instance;
    view.lpszClassName = kViewClass;
    EditProcedure();
    return RegisterClassExW(&view) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateTextView(HWND parent, HINSTANCE instance, TextViewCallbacks* callbacks) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                        ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
    HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, kViewClass, L"", style, 0, 0, 100, 100, parent,
                                nullptr, instance, callbacks);
    if (view != nullptr) {
        CallEdit(view, EM_SETLIMITTEXT, 0, 0);
    }
    return view;
}

std::wstring ViewDocument(HWND view) {
    return ViewToDocument(RawText(view));
}

void ViewSetDocument(HWND view, const std::wstring& document) {
    ViewState& state = Required(view);
    state.quiet = true;
    SetWindowTextW(view, DocumentToView(document).c_str());
    CallEdit(view, EM_SETMODIFY, FALSE, 0);
    SetRaw(view, state, 0, 0);
    state.notifiedAnchor = state.notifiedCaret = 0;
    state.quiet = false;
}

TextPosition ViewCaret(HWND view) {
    const std::wstring raw = RawText(view);
    const std::wstring document = ViewToDocument(raw);
    return PositionOf(document, ViewOffsetToDocument(raw, Required(view).caret));
}

TextPosition ViewAnchor(HWND view) {
    const std::wstring raw = RawText(view);
    const std::wstring document = ViewToDocument(raw);
    return PositionOf(document, ViewOffsetToDocument(raw, Required(view).anchor));
}

void ViewSelectionRange(HWND view, size_t* begin, size_t* end) {
    const std::wstring raw = RawText(view);
    const ViewState& state = Required(view);
    *begin = ViewOffsetToDocument(raw, std::min(state.anchor, state.caret));
    *end = ViewOffsetToDocument(raw, std::max(state.anchor, state.caret));
}

void ViewSetSelection(HWND view, TextPosition anchor, TextPosition caret) {
    const std::wstring document = ViewDocument(view);
    const size_t anchorOffset = DocumentOffsetToView(document, OffsetOf(document, anchor));
    const size_t caretOffset = DocumentOffsetToView(document, OffsetOf(document, caret));
    SendMessageW(view, EM_SETSEL, anchorOffset, static_cast<LPARAM>(caretOffset));
    SendMessageW(view, EM_SCROLLCARET, 0, 0);
}

void ViewReplaceSelection(HWND view, const std::wstring& text) {
    SendMessageW(view, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(DocumentToView(text).c_str()));
}

void ViewDeleteRange(HWND view, size_t begin, size_t end) {
    const std::wstring document = ViewDocument(view);
    const size_t viewBegin = DocumentOffsetToView(document, begin);
    const size_t viewEnd = DocumentOffsetToView(document, end);
    // One batch: the selection change and the deletion are reported together afterwards.
    ViewState& state = Required(view);
    ++state.depth;
    SendMessageW(view, EM_SETSEL, viewBegin, static_cast<LPARAM>(viewEnd));
    SendMessageW(view, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    --state.depth;
    if (state.depth == 0) {
        Report(view, state, EM_REPLACESEL);
    }
}

} // namespace devhost
