#pragma once
// The logo's figure, drawn by the window's header and rasterised into the
// icon: a square spiral on a 22 × 22 grid, one open path winding inward from
// the top-left grid point, and a stroke down the left side from the same start.

#include <array>

namespace vornel {

struct MazePoint {
    float x = 0;
    float y = 0;
};

inline constexpr float MAZE_GRID_SPAN = 22.0f;
inline constexpr float MAZE_STROKE_WIDTH = 1.9f;  // in grid units

inline constexpr std::array<MazePoint, 11> MAZE_PATH{{{1, 1},
                                                      {21, 1},
                                                      {21, 21},
                                                      {5, 21},
                                                      {5, 5},
                                                      {17, 5},
                                                      {17, 17},
                                                      {9, 17},
                                                      {9, 9},
                                                      {13, 9},
                                                      {13, 13}}};
inline constexpr MazePoint MAZE_SIDE_FROM{1, 1};
inline constexpr MazePoint MAZE_SIDE_TO{1, 17};

}  // namespace vornel
