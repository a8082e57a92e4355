/*
 * Reads every file through m_read; m_mapped stays null, so Bytes() gives m_read's content and
 * Unmap has nothing to release.
 */
#include "portable/FileView.h"

namespace glyphwell {

FileView::~FileView() = default;

void FileView::Unmap() noexcept {}

FileReadResult FileView::Open(WideStringView path) {
    return m_read.Read(path);
}

FileReadResult FileView::OpenBytePath(std::string_view path) {
    return m_read.ReadBytePath(path);
}

} // namespace glyphwell
