#include "plugin/PluginAnswers.h"

#include "plugin/FrameMap.h"
#include "plugin/PluginAnswerRules.h"
#include "host/PluginModule.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace glyphwell {

namespace {

// The text answers load into 80 units: at most 79 characters.
constexpr int TextAnswerCapacity = 80;

// The buffer size the host gave, capped at the loaded text's buffer: no copy needs more, and
// the cap keeps a huge wParam from turning negative for lstrcpyn.
int CopyLimit(WPARAM bufferSize) {
    return static_cast<int>(std::min<WPARAM>(bufferSize, TextAnswerCapacity));
}

// Loaded length plus 1 whether or not a buffer was given, so that the host can ask the size.
LRESULT WideTextAnswer(UINT id, WPARAM bufferSize, LPARAM buffer) {
    HINSTANCE module = GetPluginModule();
    if (module == nullptr) {
        return 0;
    }
    wchar_t text[TextAnswerCapacity] = {};
    const int length = LoadStringW(module, id, text, TextAnswerCapacity);
    if (buffer != 0) {
        lstrcpynW(reinterpret_cast<wchar_t*>(buffer), text, CopyLimit(bufferSize));
    }
    return length + 1;
}

LRESULT AnsiTextAnswer(UINT id, WPARAM bufferSize, LPARAM buffer) {
    HINSTANCE module = GetPluginModule();
    if (module == nullptr) {
        return 0;
    }
    char text[TextAnswerCapacity] = {};
    const int length = LoadStringA(module, id, text, TextAnswerCapacity);
    if (buffer != 0) {
        lstrcpynA(reinterpret_cast<char*>(buffer), text, CopyLimit(bufferSize));
    }
    return length + 1;
}

// The codes that need the frame of the view; 0 without one.
LRESULT AnswerWithFrame(HWND view, UINT code, LPARAM lParam) {
    const std::shared_ptr<CMyFrame> frame = FindFrame(view);
    if (frame == nullptr) {
        return 0;
    }
    switch (code) {
    case PLUGIN_QUERY_HAS_PROPERTIES:
    case PLUGIN_QUERY_UNINSTALL:
        return 1;
    case PLUGIN_SHOW_PROPERTIES:
        return frame->ShowProperties();
    case PLUGIN_UNINSTALL:
        return frame->ConfirmUninstall(view) != FALSE ? 1 : 0;
    case PLUGIN_PRE_TRANSLATE_MESSAGE:
        // The bar's keyboard handling, for a message the host is about to dispatch.
        if (lParam == 0 || IsWindow(frame->m_hwndMain) == FALSE || !frame->m_bar) {
            return 0;
        }
        return frame->m_bar->PreTranslateMessage(reinterpret_cast<MSG*>(lParam));
    default:
        return 0;
    }
}

} // namespace

UINT GetMenuTextAnswer() {
    return IDS_DISPLAY_NAME;
}

UINT GetBitmapAnswer() {
    return IDB_TOOLBAR_16_4BPP;
}

BOOL AnswerQueryStatus(HWND view, BOOL* isChecked) {
    const std::shared_ptr<CMyFrame> frame = FindFrame(view);
    if (frame == nullptr || IsWindow(frame->m_hwndMain) == FALSE || !frame->m_bar) {
        return FALSE;
    }
    if (isChecked != nullptr) {
        *isChecked = frame->m_bar->IsOpen() ? TRUE : FALSE;
    }
    return TRUE;
}

LRESULT AnswerPlugInProc(HWND view, UINT code, WPARAM wParam, LPARAM lParam) {
    switch (code) {
    case PLUGIN_GET_NAME_ANSI:
        return AnsiTextAnswer(IDS_DISPLAY_NAME, wParam, lParam);
    case PLUGIN_GET_NAME:
    case PLUGIN_GET_NAME_90D:
    case PLUGIN_GET_NAME_90E:
        return WideTextAnswer(IDS_DISPLAY_NAME, wParam, lParam);
    case PLUGIN_GET_VERSION_ANSI:
        return AnsiTextAnswer(IDS_VERSION, wParam, lParam);
    case PLUGIN_GET_VERSION:
        return WideTextAnswer(IDS_VERSION, wParam, lParam);
    case PLUGIN_GET_BITMAP:
        return static_cast<LRESULT>(answer_rules::ChooseBitmapId(wParam));
    case PLUGIN_QUERY_IMAGE_CAPABILITY:
        return static_cast<LRESULT>(answer_rules::ImageCapabilityAnswer(wParam));
    case PLUGIN_QUERY_CAPABILITY:
        return static_cast<LRESULT>(answer_rules::CapabilityAnswer(wParam));
    default:
        return AnswerWithFrame(view, code, lParam);
    }
}

void RunCommand(HWND view) {
    const std::shared_ptr<CMyFrame> frame = FindFrame(view);
    if (frame != nullptr) {
        frame->OnCommand(view);
    }
}

} // namespace glyphwell
