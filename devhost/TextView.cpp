#include "devhost/TextView.h"
#include "devhost/ProcedureWall.h"

#include "devhost/Handles.h"
#include "devhost/HostProtocol.h"
#include "devhost/ShownLayout.h"
#include "variants/SelectedFontGlyphs.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

namespace devhost {
namespace {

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
    // What the view showed after the last batch: a change repaints it whole (AfterChange).
    struct Shown {
        size_t anchor = 0;
        size_t caret = 0;
        LRESULT firstLine = 0;
        LRESULT scroll = 0; // the position of the first visible line's start
        bool operator==(const Shown&) const = default;
    } shown;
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

// The view's state is its window's user data, which the edit control leaves alone: read from
// the window itself, where a window property would cost a call to Wine's server for every
// message of the view and every host answer about the caret.
ViewState* StateOf(HWND view) {
    return reinterpret_cast<ViewState*>(GetWindowLongPtrW(view, GWLP_USERDATA));
}

// The edit control's text, asked of the edit control itself: the view's own procedure answers a
// batch of messages by looking at the text (AfterChange), so asking through it would recur.
std::wstring RawText(HWND view) {
    const auto length =
        static_cast<size_t>(std::max<LRESULT>(CallEdit(view, WM_GETTEXTLENGTH, 0, 0), 0));
    std::wstring text(length + 1, L'\0');
    const LRESULT copied =
        CallEdit(view, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::min(length, static_cast<size_t>(std::max<LRESULT>(copied, 0))));
    return text;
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

void AfterChange(HWND view, ViewState& state, UINT events);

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
    AfterChange(view, state, events);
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

HFONT ViewFont(HWND view) {
    return reinterpret_cast<HFONT>(CallEdit(view, WM_GETFONT, 0, 0));
}

// Whether a text may hold an IVS selector (U+E0100..U+E01EF all begin with this high
// surrogate): a text without one is shown just as the edit control lays it out.
bool MayHoldSequence(const std::wstring& text) {
    return text.find(L'\xDB40') != std::wstring::npos;
}

// The text of the line at lineIndex, which starts at lineStart, without its line break, asked of
// the edit control.
std::wstring LineTextOf(HWND view, size_t lineIndex, size_t lineStart) {
    const auto length =
        static_cast<size_t>(std::max<LRESULT>(CallEdit(view, EM_LINELENGTH, lineStart, 0), 0));
    // EM_GETLINE takes the buffer's size in its first unit; a line shorter than one unit
    // needs room for it all the same.
    std::wstring text(std::max<size_t>(length, 1), L'\0');
    text[0] = static_cast<wchar_t>(std::min<size_t>(length, 0xFFFF));
    const LRESULT copied =
        length == 0 ? 0
                    : CallEdit(view, EM_GETLINE, lineIndex, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::min(length, static_cast<size_t>(std::max<LRESULT>(copied, 0))));
    return text;
}

POINT PointOf(LRESULT position) {
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

LPARAM PointParameter(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

// The glyph ids of the view's font, read from its 'cmap' table the first time they are needed.
const glyphwell::SelectedFontGlyphs& GlyphsOf(HWND view, ViewState& state, HFONT font) {
    if (state.glyphsFont != font || !state.glyphs) {
        const WindowDc dc(view, true);
        const SelectedObject selected(dc.Get(), font);
        state.glyphs = std::make_unique<glyphwell::SelectedFontGlyphs>(dc.Get());
        state.glyphsFont = font;
    }
    return *state.glyphs;
}

// One line of the view's text as the view shows it: the edit control lays a base and its
// selector out as two characters (Wine's text drawing gives the selector a blank advance), but a
// sequence that the view's font maps to a glyph is shown as that glyph alone, in the base's cell,
// and everything after it on the line moves back by the selector's advance.
struct ShownLine {
    size_t begin = 0;  // the view offset of its first character
    std::wstring text; // without its line break
    int top = 0;
    std::vector<int> editX;  // where the edit control puts boundary i (offset begin + i)
    std::vector<int> shownX; // where the view shows it
    std::vector<SequenceSpan> collapsed; // drawn by glyph; offsets relative to the line
    std::vector<WORD> glyphs;            // one for each collapsed sequence
};

// False when the line does not exist or none of its sequences is drawn by glyph (the line is
// shown as the edit control lays it out). Only the edit control is asked: nothing here sends to
// the view, so that it may run inside WM_PAINT.
bool ShownLineOf(HWND view, ViewState& state, size_t lineIndex, ShownLine& line) {
    const HFONT font = ViewFont(view);
    const LRESULT begin = CallEdit(view, EM_LINEINDEX, lineIndex, 0);
    if (font == nullptr || begin < 0) {
        return false;
    }
    line.begin = static_cast<size_t>(begin);
    line.text = LineTextOf(view, lineIndex, line.begin);
    if (!MayHoldSequence(line.text)) {
        return false;
    }
    line.collapsed.clear();
    line.glyphs.clear();
    for (const SequenceSpan& span : VariationSequencesIn(line.text, 0, line.text.size())) {
        WORD glyph = 0;
        if (GlyphsOf(view, state, font).GlyphOf(span.base, span.selector, glyph)) {
            line.collapsed.push_back(span);
            line.glyphs.push_back(glyph);
        }
    }
    const LRESULT first = CallEdit(view, EM_POSFROMCHAR, line.begin, 0);
    if (line.collapsed.empty() || first == -1) {
        return false;
    }
    line.top = PointOf(first).y;
    line.editX.assign(line.text.size() + 1, PointOf(first).x);
    for (size_t i = 1; i <= line.text.size(); ++i) {
        const LRESULT position = CallEdit(view, EM_POSFROMCHAR, line.begin + i, 0);
        if (position != -1) {
            line.editX[i] = PointOf(position).x;
            continue;
        }
        // The end of the text, which the edit control may not place: after the last character.
        const WindowDc dc(view, true);
        const SelectedObject selected(dc.Get(), font);
        SIZE extent{};
        GetTextExtentPoint32W(dc.Get(), line.text.data() + i - 1, 1, &extent);
        line.editX[i] = line.editX[i - 1] + extent.cx;
    }
    line.shownX = ShownBoundaries(line.editX, line.collapsed);
    return true;
}

// The line of a view offset, as shown; false as for ShownLineOf.
bool ShownLineAt(HWND view, ViewState& state, size_t offset, ShownLine& line) {
    const LRESULT lineIndex = CallEdit(view, EM_LINEFROMCHAR, offset, 0);
    return lineIndex >= 0 && ShownLineOf(view, state, static_cast<size_t>(lineIndex), line) &&
           offset >= line.begin && offset - line.begin < line.shownX.size();
}

// Where the view shows the character at a view offset (EM_POSFROMCHAR as the view answers it).
LRESULT ShownPosition(HWND view, ViewState& state, size_t offset) {
    const LRESULT position = CallEdit(view, EM_POSFROMCHAR, offset, 0);
    ShownLine line;
    if (position == -1 || !ShownLineAt(view, state, offset, line)) {
        return position;
    }
    return static_cast<LRESULT>(
        static_cast<DWORD>(PointParameter(line.shownX[offset - line.begin], PointOf(position).y)));
}

// A point of the view as shown, turned into the point where the edit control lays out the
// boundary nearest to it, so that a click, a drag and EM_CHARFROMPOS find the character the
// person sees there. A point left or right of the text's rectangle stays (the edit control
// scrolls on it).
LPARAM EditPoint(HWND view, ViewState& state, LPARAM shown) {
    const auto [x, y] = PointOf(shown);
    RECT format{};
    CallEdit(view, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    if (x < format.left || x >= format.right) {
        return shown;
    }
    const LRESULT hit = CallEdit(view, EM_CHARFROMPOS, 0, shown);
    ShownLine line;
    if (hit == -1 || !ShownLineOf(view, state, HIWORD(hit), line)) {
        return shown;
    }
    const size_t boundary = NearestShownBoundary(line.text, line.shownX, line.collapsed, x);
    return PointParameter(line.editX[boundary], y);
}

// The edit control puts the caret where it lays its place out; on a line with sequences drawn
// by glyph it goes where the view shows that place. Only with the focus: the thread's caret may
// belong to another window otherwise.
void PlaceCaret(HWND view, ViewState& state) {
    if (GetFocus() != view) {
        return;
    }
    ShownLine line;
    POINT caret{};
    if (ShownLineAt(view, state, state.caret, line) && GetCaretPos(&caret) &&
        (caret.x != line.shownX[state.caret - line.begin] || caret.y != line.top)) {
        SetCaretPos(line.shownX[state.caret - line.begin], line.top);
    }
}

// After a batch of changes: the edit control repaints what changed where it lays it out, which on
// a line shown with collapsed selectors is not where the view shows it; so any change of the
// text, the selection or the scrolling repaints the whole view when the text holds a sequence.
// Never called inside WM_PAINT: a paint that invalidated the view would be painted again for
// good (RedrawWindow with RDW_UPDATENOW, as a screenshot does, would not return).
void AfterChange(HWND view, ViewState& state, UINT events) {
    const LRESULT firstLine = CallEdit(view, EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT lineStart = CallEdit(view, EM_LINEINDEX, static_cast<WPARAM>(firstLine), 0);
    const LRESULT scroll =
        lineStart < 0 ? 0 : CallEdit(view, EM_POSFROMCHAR, static_cast<WPARAM>(lineStart), 0);
    const ViewState::Shown shown{state.anchor, state.caret, firstLine, scroll};
    if ((events & kEventTextChanged) != 0 || !(shown == state.shown)) {
        state.shown = shown;
        if (MayHoldSequence(RawText(view))) {
            InvalidateRect(view, nullptr, FALSE);
        }
    }
    PlaceCaret(view, state);
}

// Draws one line shown with collapsed selectors into target from picture, the edit control's
// painting of the whole client area: from the first collapsed sequence on, each sequence's glyph
// in its base's cell, in the edit control's colours (the selection's when selected), and the
// characters between the sequences copied from where the edit control drew them. The room freed
// at the right is the window's background.
void ComposeLine(HDC target, HDC picture, const RECT& format, int height, const ShownLine& line,
                 size_t selectionBegin, size_t selectionEnd) {
    const int top = line.top;
    const int pictureRight = format.right;
    const RECT freed{line.shownX[line.collapsed.front().offset], top, format.right, top + height};
    FillRect(target, &freed, GetSysColorBrush(COLOR_WINDOW));
    const auto copy = [&](size_t from, size_t to) {
        const int source = line.editX[from];
        const int width = std::min(line.editX[to], pictureRight) - source;
        if (width > 0) {
            BitBlt(target, line.shownX[from], top, width, height, picture, source, top, SRCCOPY);
        }
    };
    SetTextAlign(target, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (size_t k = 0; k < line.collapsed.size(); ++k) {
        const SequenceSpan& span = line.collapsed[k];
        const size_t selector = SelectorStart(span);
        const int x = line.shownX[span.offset];
        const RECT cell{x, top, x + line.editX[selector] - line.editX[span.offset], top + height};
        const size_t offset = line.begin + span.offset;
        const bool selected = offset >= selectionBegin && offset < selectionEnd;
        SetTextColor(target, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        SetBkColor(target, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ExtTextOutW(target, x, top, ETO_GLYPH_INDEX | ETO_OPAQUE | ETO_CLIPPED, &cell,
                    reinterpret_cast<LPCWSTR>(&line.glyphs[k]), 1, nullptr);
        const size_t next =
            k + 1 < line.collapsed.size() ? line.collapsed[k + 1].offset : line.text.size();
        copy(span.offset + span.units, next);
    }
}

// Paints the view into target. Without a visible sequence drawn by glyph, the edit control paints
// alone. Otherwise it paints into a picture of the client area, which goes to target as it is
// except for the lines shown with collapsed selectors, put together from it (ComposeLine).
void PaintShown(HWND view, ViewState& state, HDC target) {
    const HFONT font = ViewFont(view);
    RECT format{};
    CallEdit(view, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    std::vector<ShownLine> lines;
    int height = 1;
    if (font != nullptr) {
        const SavedDcState saved(target);
        SelectObject(target, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(target, &metrics);
        height = std::max<int>(metrics.tmHeight, 1);
        const auto first = static_cast<size_t>(CallEdit(view, EM_GETFIRSTVISIBLELINE, 0, 0));
        const auto count = static_cast<size_t>(CallEdit(view, EM_GETLINECOUNT, 0, 0));
        const size_t visible =
            static_cast<size_t>(std::max<LONG>(format.bottom - format.top, 0) / height) + 1;
        for (size_t index = first; index < count && index <= first + visible; ++index) {
            ShownLine line;
            if (ShownLineOf(view, state, index, line)) {
                lines.push_back(std::move(line));
            }
        }
    }
    RECT client{};
    GetClientRect(view, &client);
    const MemoryDc memory(target);
    const Bitmap picture(
        lines.empty() ? nullptr : CreateCompatibleBitmap(target, client.right, client.bottom));
    if (memory.Get() == nullptr || picture.Get() == nullptr) {
        CallEdit(view, WM_PAINT, reinterpret_cast<WPARAM>(target), 0);
        return;
    }
    const SelectedObject selected(memory.Get(), picture.Get());
    CallEdit(view, WM_PAINT, reinterpret_cast<WPARAM>(memory.Get()), 0);
    BitBlt(target, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
    const SavedDcState saved(target);
    IntersectClipRect(target, format.left, format.top, format.right, format.bottom);
    SelectObject(target, font);
    for (const ShownLine& line : lines) {
        ComposeLine(target, memory.Get(), format, height, line, std::min(state.anchor, state.caret),
                    std::max(state.anchor, state.caret));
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

// The view paints into the device context it is given in wParam (ours from BeginPaint, or the
// caller's) before EndPaint shows the caret again.
LRESULT Paint(HWND view, ViewState& state, WPARAM givenDc) {
    if (givenDc != 0) {
        PaintShown(view, state, reinterpret_cast<HDC>(givenDc));
        return 0;
    }
    const PaintScope paint(view);
    if (paint.Get() != nullptr) {
        PaintShown(view, state, paint.Get());
    }
    return 0;
}

LRESULT ViewProcedure(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* state = new ViewState;
        state->callbacks = static_cast<TextViewCallbacks*>(create->lpCreateParams);
        SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    ViewState* state = StateOf(view);
    if (state == nullptr) {
        return CallEdit(view, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(view, GWLP_USERDATA, 0);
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
    // Positions as the view shows them.
    if (message == EM_POSFROMCHAR) {
        return ShownPosition(view, *state, static_cast<size_t>(wParam));
    }
    if (message == EM_CHARFROMPOS) {
        return CallEdit(view, message, wParam, EditPoint(view, *state, lParam));
    }
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP ||
        (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) != 0)) {
        lParam = EditPoint(view, *state, lParam);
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
