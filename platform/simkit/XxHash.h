#pragma once

// The xxHash library's functions compiled into each user (the same values), so that programs
// need no libxxhash at run time.
#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>
