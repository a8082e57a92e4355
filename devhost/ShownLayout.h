// Where the text view shows the characters of one line when the selectors of the sequences it
// draws by glyph take no room: the edit control lays a base and its selector out as two
// characters, the selector with an advance of its own, and the view moves everything after such
// a selector back by that advance. Free of any window: the edit control's positions come in as
// numbers.
#pragma once

#include "devhost/TextModel.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace devhost {

// The offset of a sequence span's selector, in the span's own terms (relative to its line for a
// collapsed one).
size_t SelectorStart(const SequenceSpan& span);

// The x of every boundary of a line as shown: editX[i] is where the edit control puts boundary i
// (before the character at line offset i; editX.back() the end of the line), collapsed the
// sequences drawn by glyph, their offsets relative to the line. A boundary after a collapsed
// selector moves back by the selector's advance; one inside it goes to the selector's start.
std::vector<int> ShownBoundaries(const std::vector<int>& editX,
                                 const std::vector<SequenceSpan>& collapsed);

// The boundary nearest to x as shown, among those a click may put the caret at: not inside a
// surrogate pair and not between a collapsed base and its selector (the pair is one glyph). Ties
// go to the earlier boundary. lineText and shownX describe one line (shownX one longer).
size_t NearestShownBoundary(std::wstring_view lineText, const std::vector<int>& shownX,
                            const std::vector<SequenceSpan>& collapsed, int x);

} // namespace devhost
