/*
 * Repaints a window, copies it into a 32-bit bitmap in memory and writes those pixels to a PNG
 * file through WIC. SaveWindowPng does the GDI half and hands a plain byte buffer to EncodePng,
 * which does the COM half. Each step that fails leaves through Fail, so the caller gets false and
 * one line naming the step and its code.
 */
#include "devhost/Screenshot.h"

#include "devhost/Handles.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <vector>

namespace devhost {
namespace {

using Microsoft::WRL::ComPtr;

// Pairs CoInitializeEx with CoUninitialize. S_FALSE, for a thread already initialized in this
// mode, also counts as success and needs its own CoUninitialize; a failure, such as a thread in
// another mode, must not be balanced.
class ComApartment {
public:
    ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_result)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_result;
};

// Returns false in every case, so callers can write return Fail(...). error may be null.
bool Fail(std::wstring* error, const wchar_t* what, HRESULT result) {
    if (error != nullptr) {
        wchar_t code[16];
        swprintf(code, 16, L"0x%08lx", static_cast<unsigned long>(result));
        *error = std::wstring(L"screenshot: ") + what + L" failed (" + code + L")";
    }
    return false;
}

bool EncodePng(const std::wstring& path, UINT width, UINT height, const std::vector<BYTE>& pixels,
               std::wstring* error) {
    // Declared before the COM pointers so that it is destroyed after them: they must release their
    // objects while COM is still initialized.
    ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory));
    if (FAILED(hr)) {
        return Fail(error, L"WIC factory", hr);
    }
    ComPtr<IWICStream> stream;
    if (FAILED(hr = factory->CreateStream(&stream)) ||
        FAILED(hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) {
        return Fail(error, L"opening the file", hr);
    }
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
        return Fail(error, L"the PNG encoder", hr);
    }
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(hr = encoder->CreateNewFrame(&frame, nullptr)) ||
        FAILED(hr = frame->Initialize(nullptr)) || FAILED(hr = frame->SetSize(width, height))) {
        return Fail(error, L"the PNG frame", hr);
    }
    // SetPixelFormat writes back the format the encoder will really use. If that is not BGRA, the
    // buffer's bytes would be misread, so the mismatch is an error even though the call succeeded.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(hr = frame->SetPixelFormat(&format))) {
        return Fail(error, L"the pixel format", hr);
    }
    if (format != GUID_WICPixelFormat32bppBGRA) {
        return Fail(error, L"the pixel format", E_FAIL);
    }
    // The stride is width * 4 with no padding: 800 x 600 gives rows of 3200 bytes and 1,920,000 in
    // all. The frame must be committed before the encoder.
    if (FAILED(hr = frame->WritePixels(height, width * 4, static_cast<UINT>(pixels.size()),
                                       const_cast<BYTE*>(pixels.data()))) ||
        FAILED(hr = frame->Commit()) || FAILED(hr = encoder->Commit())) {
        return Fail(error, L"writing the pixels", hr);
    }
    return true;
}

} // namespace

bool SaveWindowPng(HWND window, const std::wstring& path, std::wstring* error) {
    RECT rect;
    if (!IsWindow(window) || !GetWindowRect(window, &rect)) {
        return Fail(error, L"finding the window", E_INVALIDARG);
    }
    // RDW_UPDATENOW paints before the call returns, so the copy below sees current content, frame
    // and children included.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return Fail(error, L"measuring the window", E_INVALIDARG);
    }
    WindowDc source(window);
    MemoryDc memory(source.Get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height would store the bottom row first and turn the picture upside down, as
    // WritePixels expects the top row first.
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bitmap(CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap.Get() == nullptr || memory.Get() == nullptr || source.Get() == nullptr) {
        return Fail(error, L"creating the bitmap", E_OUTOFMEMORY);
    }
    {
        SelectedObject selected(memory.Get(), bitmap.Get());
        if (!BitBlt(memory.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY)) {
            return Fail(error, L"copying the window", HRESULT_FROM_WIN32(GetLastError()));
        }
    }
    // GDI may batch drawing calls; the bitmap's memory may be read directly only after a flush.
    GdiFlush();
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // bits belongs to the bitmap, so the pixels are copied into a buffer that can be edited and
    // passed on.
    std::vector<BYTE> pixels(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + size);
    // Bytes run blue, green, red, alpha, so alpha is at 3, 7, 11 and so on. 0xFF makes each pixel
    // opaque.
    for (size_t i = 3; i < size; i += 4) {
        pixels[i] = 0xFF; // GDI leaves alpha undefined
    }
    return EncodePng(path, static_cast<UINT>(width), static_cast<UINT>(height), pixels, error);
}

} // namespace devhost
