/*
 * Defines the shared cache of learned fonts and its lock.
 */
#include "properties/FontListCache.h"

namespace glyphwell {

ReaderWriterLock FontListCacheLock;
LearnedFontMap FontListCache;

} // namespace glyphwell
