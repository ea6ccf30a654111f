// Geometry.h - plain integer geometry of the show renderer.
//   Point, Size, Rect and the clipping helpers used by the transitions.
#pragma once

#include <algorithm>

namespace preview {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle from (left, top) up to, but not including, (right, bottom).
// A rectangle whose right is not beyond its left (or bottom beyond top) is empty.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The part of a that lies in b; an empty rectangle when they do not meet.
inline Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.IsEmpty())
        return Rect{};
    return r;
}

}  // namespace preview
