#pragma once
// A window rectangle in screen pixels, as the data file stores it.

#include <cstdint>

struct NoteRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const NoteRect&, const NoteRect&) = default;
};
