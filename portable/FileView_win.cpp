#include "portable/FileView.h"

namespace glyphwell {

FileView::~FileView() = default;

void FileView::Unmap() noexcept {}

FileReadResult FileView::Open(WideStringView path) {
    return m_read.Read(path);
}

} // namespace glyphwell
