/*
 * Paints the block designs and backgrounds from periodic noise and wraps them in materials. Each
 * picture is a function from a point (u, v) of the unit square to a colour, built on the value and
 * cellular noise at the top. PaintAll runs these functions over bands of rows on several threads,
 * and TheArt keeps the finished materials in a static that is filled on first use. The public
 * accessors return references into that static, and ArtAhead merely triggers the same first use
 * early from another thread.
 */
#include "scenes/Art.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/render/Render.h"

using engine::Color;

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// ---- Noise that repeats: every lattice wraps at its period, so textures tile ----

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so a point and seed give the same bits everywhere,
  // negative coordinates included. Changing any step here repaints every picture.
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, as many as a float holds exactly, so the result can reach 0 but never
// rounds up to 1.
float Hash01(int x, int y, std::uint32_t seed) { return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f; }

int Wrap(int i, int period) {
  // The % operator keeps the sign of its left side: with period 6, -1 leaves -1 and becomes 5,
  // while 6 becomes 0.
  const int m = i % period;
  return m < 0 ? m + period : m;
}

// The slope is zero at 0 and at 1, so neighbouring noise cells meet without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Needs e0 and e1 to differ, since it divides by their distance. Falling edges are written as one
// minus a rising step.
float SmoothStep(float e0, float e1, float x) { return Smooth(Clamp01((x - e0) / (e1 - e0))); }

Color MixColor(Color a, Color b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), 1}; }
Color Grey(float v) {
  v = Clamp01(v);
  return {v, v, v, 1};
}

// The corner values of the lattice cell last used with one lattice and
// seed, per painting thread: neighbouring pixels mostly share a cell, and
// hashing the corners is most of the cost of painting.
struct Corners {
  // A period of 0 matches no real lattice, so the first lookup in each slot misses and fills it.
  int x0 = -1, y0 = -1, px = 0, py = 0;
  std::uint32_t seed = 0;
  float c00 = 0, c10 = 0, c01 = 0, c11 = 0;
};
// Each thread has its own slots, so they need no lock.
thread_local Corners t_corners[64];

// Value noise on a px-by-py lattice over the unit square, 0..1.
float ValueNoise(float u, float v, int px, int py, std::uint32_t seed) {
  const float fx = u * static_cast<float>(px);
  const float fy = v * static_cast<float>(py);
  const int ix = static_cast<int>(std::floor(fx));
  const int iy = static_cast<int>(std::floor(fy));
  const float tx = Smooth(fx - static_cast<float>(ix));
  const float ty = Smooth(fy - static_cast<float>(iy));
  // The far corners wrap too. With px = 4 and u = 0.9, the cell is 3 and its right corner is
  // column 0, the same values that start the tile at u = 0.
  const int x0 = Wrap(ix, px), x1 = Wrap(ix + 1, px);
  const int y0 = Wrap(iy, py), y1 = Wrap(iy + 1, py);
  // Different lattices may land in one slot. The full key is compared below, so a clash costs a
  // rehash but cannot return another lattice's corners.
  Corners& k = t_corners[(seed * 7u + static_cast<std::uint32_t>(px) * 13u + static_cast<std::uint32_t>(py)) & 63u];
  if (k.x0 != x0 || k.y0 != y0 || k.px != px || k.py != py || k.seed != seed) {
    k = {x0, y0, px, py, seed, Hash01(x0, y0, seed), Hash01(x1, y0, seed), Hash01(x0, y1, seed), Hash01(x1, y1, seed)};
  }
  const float a = Mix(k.c00, k.c10, tx);
  const float b = Mix(k.c01, k.c11, tx);
  return Mix(a, b, ty);
}

// Octaves double the lattice, which keeps the period; 0..1.
float Fbm(float u, float v, int px, int py, int octaves, std::uint32_t seed) {
  // Dividing by the summed weights brings the result back to 0..1: three octaves weigh 0.5 + 0.25
  // + 0.125 = 0.875. At least one octave is needed, or this is 0 / 0.
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(u, v, px << o, py << o, seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Cellular noise with one point per cell of a cx-by-cy grid that wraps.
// Distances are in cell units; `cell` is the id of the nearest cell.
struct Cells {
  // Starts above any distance the search can meet, which stays under 2.7 cells, so the first
  // points tried always replace these.
  float f1 = 9, f2 = 9;
  int cellX = 0, cellY = 0;
};
Cells Worley(float u, float v, int cx, int cy, std::uint32_t seed) {
  const float fx = u * static_cast<float>(cx);
  const float fy = v * static_cast<float>(cy);
  const int ix = static_cast<int>(std::floor(fx));
  const int iy = static_cast<int>(std::floor(fy));
  Cells out;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = ix + dx, gy = iy + dy;
      // The hash takes the wrapped cell but the position below keeps the unwrapped one, so a point
      // across the seam is the same point, measured at its true distance.
      const int wx = Wrap(gx, cx), wy = Wrap(gy, cy);
      const float px = static_cast<float>(gx) + 0.15f + 0.7f * Hash01(wx, wy, seed);
      const float py = static_cast<float>(gy) + 0.15f + 0.7f * Hash01(wx, wy, seed + 7u);
      const float d = std::hypot(px - fx, py - fy);
      // The old nearest becomes the second nearest. The difference f2 - f1 falls to 0 on the
      // border between two cells, which the designs use to draw joints and cracks.
      if (d < out.f1) {
        out.f2 = out.f1;
        out.f1 = d;
        out.cellX = wx;
        out.cellY = wy;
      } else if (d < out.f2) {
        out.f2 = d;
      }
    }
  }
  return out;
}

// Distance to the nearest point of the periodic lattice {k / n} along one axis, in units of 1/n.
float LatticeDistance(float t, int n) {
  // Ranges from 0 on a lattice point to 0.5 halfway between: t = 0.3 with n = 2 gives 0.6, hence
  // 0.4.
  const float f = t * static_cast<float>(n);
  const float frac = f - std::floor(f);
  return std::min(frac, 1.0f - frac);
}

using PixelFn = Color (*)(float u, float v);

// `fn` is called from several threads at once, so it must not write shared state.
struct Picture {
  int w, h;
  const char* name;
  PixelFn fn;
};

// Paints every picture with its rows shared out among a few threads. Each
// pixel depends on its coordinates alone, so the split cannot change one.
std::vector<std::shared_ptr<engine::Texture>> PaintAll(const std::vector<Picture>& pictures) {
  constexpr int kBand = 8;  // rows per task
  struct Task {
    std::size_t picture;
    int y0, y1;
  };
  std::vector<Task> tasks;
  // Tasks and pixel buffers reach their full size before any thread starts. The bands never
  // overlap, so threads write to separate rows without locking.
  std::vector<std::vector<std::uint32_t>> rgba(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    rgba[i].resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    for (int y = 0; y < p.h; y += kBand) tasks.push_back({i, y, std::min(y + kBand, p.h)});
  }
  // Each increment hands out one task index, so no band is painted twice and quicker threads
  // simply take more.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t t = next++; t < tasks.size(); t = next++) {
      const Picture& p = pictures[tasks[t].picture];
      std::uint32_t* out = rgba[tasks[t].picture].data();
      for (int y = tasks[t].y0; y < tasks[t].y1; ++y) {
        for (int x = 0; x < p.w; ++x) {
          // Samples pixel centres: in a row 128 wide the first is 0.5 / 128. The coordinates
          // therefore stay strictly between 0 and 1.
          const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.w);
          const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.h);
          out[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) + static_cast<std::size_t>(x)] =
              engine::Texture::PackRgba(p.fn(u, v));
        }
      }
    }
  };
  // The count may be reported as 0, so it is raised to 1 before the subtraction, which would
  // otherwise wrap round. Eight hardware threads give seven helpers, as the calling thread paints
  // too.
  const unsigned helpers = std::min(std::max(std::thread::hardware_concurrency(), 1u) - 1, 15u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there (and this one) finish the work
    }
  }
  work();
  // Every band must be finished before the buffers are read below; the textures are then built on
  // this thread alone.
  for (std::thread& t : threads) t.join();

  std::vector<std::shared_ptr<engine::Texture>> textures;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    auto tex = std::make_shared<engine::Texture>(p.w, p.h, p.name);
    const std::uint32_t* in = rgba[i].data();
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) tex->SetPixelRgba(x, y, *in++);
    }
    textures.push_back(std::move(tex));
  }
  return textures;
}

// ---- Designs. Wide textures (2:1) cover one block height by twice that in width ----

Color Wood(float u, float v) {
  // Every term has a whole number of periods across the tile; a fractional factor here would show
  // a seam.
  const float warp = 0.7f * Fbm(u, v, 3, 2, 4, 11) + 0.08f * std::sin(kTau * 2.0f * u);
  // Five whole rings fit the height, so the top edge runs into the bottom one.
  const float ring = v * 5.0f + warp;
  const float r = ring - std::floor(ring);
  // Rises quickly and fades slowly, reaching 0 at both ends of a ring, which hides the jump of r
  // from 1 back to 0.
  const float line = SmoothStep(0.0f, 0.12f, r) * (1.0f - SmoothStep(0.55f, 1.0f, r));
  const float streak = ValueNoise(u, v, 6, 96, 12);
  const float knotCell = Fbm(u, v, 4, 2, 2, 13);
  return Grey(0.5f + 0.3f * line + 0.12f * streak - 0.1f * SmoothStep(0.62f, 0.8f, knotCell));
}

Color Stone(float u, float v) {
  // Six by three cells on a 2:1 picture keep the stones about as wide as they are high.
  const Cells c = Worley(u, v, 6, 3, 21);
  // Hashed from the cell's id, so a whole stone shares one shade, also across the seam.
  const float shade = 0.6f + 0.22f * Hash01(c.cellX, c.cellY, 22);
  const float edge = SmoothStep(0.04f, 0.16f, c.f2 - c.f1);
  const float grain = Fbm(u, v, 16, 8, 3, 23);
  const float bulge = 0.1f * (1.0f - Clamp01(c.f1 * 1.4f));
  return Grey((shade + 0.16f * (grain - 0.5f) + bulge) * Mix(0.4f, 1.0f, edge));
}

Color Brick(float u, float v) {
  constexpr int rows = 4, perRow = 4;
  const float fy = v * rows;
  const int row = static_cast<int>(std::floor(fy));
  // Odd courses move by half a brick. The number of rows must stay even for the bond to continue
  // where the tile repeats vertically.
  const float shift = (row % 2) ? 0.5f : 0.0f;
  const float fx = u * perRow + shift;
  const int col = static_cast<int>(std::floor(fx));
  const float inX = fx - std::floor(fx), inY = fy - std::floor(fy);
  // 256 pixels over 4 bricks make 64, and 128 over 4 courses make 32. These factors depend on the
  // picture's size in TheArt.
  const float mortarX = std::min(inX, 1.0f - inX) * 64.0f;  // px to the vertical joint
  const float mortarY = std::min(inY, 1.0f - inY) * 32.0f;  // px to the course joint
  const float joint = SmoothStep(1.2f, 2.6f, std::min(mortarX, mortarY));
  // In a shifted course the column at the right edge is 4, which wraps to 0, so the two halves of
  // the brick cut by the seam get the same shade.
  const float shade = 0.5f + 0.2f * Hash01(Wrap(col, perRow), row, 31);
  const float grit = Fbm(u, v, 32, 16, 2, 32);
  return Grey(Mix(0.88f + 0.06f * grit, shade + 0.18f * (grit - 0.5f), joint));
}

// Square textures: metal covers one unit by two block heights; ice and crate half a unit by one block.
Color Metal(float u, float v) {
  const float brushed = ValueNoise(u, v, 4, 160, 41) * 0.6f + ValueNoise(u, v, 8, 320, 42) * 0.4f;
  // The v distance comes in units of half a tile; halving it puts both on one scale, so the seams
  // are equally wide in u and v.
  const float seam = std::min(LatticeDistance(u, 1), LatticeDistance(v, 2) * 0.5f);  // plate edges
  const float edge = SmoothStep(0.008f, 0.025f, seam);
  // Rivets near the corners of every plate.
  const float du = std::min(std::fabs(u - 0.06f), std::fabs(u - 0.94f));
  // Two plates are stacked in v, each with rivets 0.06 from its edges: 0.06 and 0.44, then 0.56
  // and 0.94.
  const float dv = std::min({std::fabs(v - 0.06f), std::fabs(v - 0.44f), std::fabs(v - 0.56f), std::fabs(v - 0.94f)});
  const float rivet = 1.0f - SmoothStep(0.015f, 0.03f, std::hypot(du, dv));
  const float sheen = 0.08f * std::sin(kTau * (u + v));
  return Grey(Mix(0.3f, 0.62f + 0.22f * brushed + sheen, edge) + 0.25f * rivet);
}

Color Marble(float u, float v) {
  const float turb = Fbm(u, v, 4, 2, 5, 51);
  // The whole factors on u and v keep the stripes periodic, and the noise bends them into veins.
  const float s = std::sin(kTau * (2.0f * u + v) + 5.0f * turb);
  // Peaks where the sine crosses zero. The power thins the line: a sine of 0.1 leaves about 0.43,
  // one of 0.5 almost nothing.
  const float vein = std::pow(1.0f - std::fabs(s), 8.0f);
  const float fine =
      std::pow(1.0f - std::fabs(std::sin(kTau * (3.0f * u - 2.0f * v) + 7.0f * Fbm(u, v, 8, 4, 4, 52))), 14.0f);
  const float cloud = Fbm(u, v, 6, 3, 3, 53);
  return Grey(0.9f + 0.08f * (cloud - 0.5f) - 0.5f * vein - 0.22f * fine);
}

Color Ice(float u, float v) {
  const Cells c = Worley(u, v, 4, 4, 61);
  const float crack = 1.0f - SmoothStep(0.015f, 0.06f, c.f2 - c.f1);
  const float frost = Fbm(u, v, 4, 4, 4, 62);
  // The negative half is cut off before the even power, which would turn it into a second set of
  // bright bands.
  const float sheen = std::pow(std::max(0.0f, std::sin(kTau * 2.0f * (u + v))), 6.0f);
  return Grey(0.72f + 0.14f * frost + 0.14f * sheen - 0.3f * crack);
}

Color Crate(float u, float v) {
  const float border = std::min(LatticeDistance(u, 1), LatticeDistance(v, 1));  // 0 at the tile's edge
  const float grain = ValueNoise(u, v, 4, 48, 71);
  // The layers are tested from front to back: the frame hides the brace, and the brace hides the
  // planks.
  if (border < 0.09f) {
    const float bevel = SmoothStep(0.0f, 0.02f, border) * (1.0f - SmoothStep(0.075f, 0.09f, border));
    // The distances mirror at the tile's middle, so this one centre puts a nail in all four
    // corners, halfway across the frame.
    const float nail =
        1.0f - SmoothStep(0.012f, 0.022f, std::hypot(LatticeDistance(u, 1) - 0.045f, LatticeDistance(v, 1) - 0.045f));
    return Grey(0.4f + 0.22f * bevel + 0.1f * grain - 0.25f * nail);
  }
  const float brace = std::fabs(u - v);  // the diagonal board
  if (brace < 0.07f) {
    const float b = SmoothStep(0.0f, 0.015f, 0.07f - brace);
    // Sampled along and across the diagonal so the grain turns with the board. u - v can be
    // negative here, which ValueNoise handles by flooring and wrapping.
    return Grey(0.48f + 0.2f * b + 0.12f * ValueNoise(u + v, u - v, 48, 4, 72));
  }
  // Three planks behind the frame.
  const float plank = (v - 0.09f) / 0.82f * 3.0f;
  // Distance to the nearest joint between planks, which run from 0 to 3 inside the frame: v = 0.5
  // gives 1.5, the middle of the second plank.
  const float gap = std::min(plank - std::floor(plank), std::ceil(plank) - plank);
  return Grey(0.62f + 0.14f * grain - 0.3f * (1.0f - SmoothStep(0.0f, 0.05f, gap)));
}

// ---- Backgrounds: colour gradients that come back round at the top ----

float Band(float v) { return 0.5f - 0.5f * std::cos(kTau * v); }  // 0 at the bottom and top, 1 halfway

Color Sky(float u, float v) {
  const Color low{0.72f, 0.86f, 0.98f}, high{0.32f, 0.58f, 0.92f};
  // Band has the same value at the bottom and the top, so the gradient repeats without a step.
  Color c = MixColor(low, high, Band(v));
  const float n = Fbm(u, v, 3, 3, 5, 81);
  const float cloud = SmoothStep(0.52f, 0.68f, n);
  const float shade = 0.88f + 0.12f * Fbm(u, v, 6, 6, 3, 82);
  return MixColor(c, Color{shade, shade, std::min(1.0f, shade + 0.04f)}, cloud * 0.9f);
}

Color Night(float u, float v) {
  const Color low{0.06f, 0.08f, 0.22f}, high{0.02f, 0.03f, 0.1f};
  Color c = MixColor(low, high, Band(v));
  const float haze = SmoothStep(0.55f, 0.8f, Fbm(u, v, 2, 2, 4, 91));
  c = MixColor(c, Color{0.2f, 0.14f, 0.34f}, haze * 0.45f);
  constexpr int grid = 24;
  // Each cell's star (or none), hashed once rather than for every pixel around it.
  struct Cell {
    bool lit;
    float x, y, size;
  };
  // Painting threads may arrive here together; the language lets one fill the table while the
  // others wait, and afterwards it is only read.
  static const std::vector<Cell> cells = [] {
    std::vector<Cell> all;
    for (int gy = 0; gy < grid; ++gy) {
      for (int gx = 0; gx < grid; ++gx) {
        // About 45 percent of the cells are lit. Sizes stay below 0.0065, far less than a cell's
        // 1/24, so searching the adjacent cells finds every star that can touch a pixel.
        all.push_back({Hash01(gx, gy, 92) <= 0.45f, Hash01(gx, gy, 93), Hash01(gx, gy, 94),
                       0.0025f + 0.004f * Hash01(gx, gy, 95)});
      }
    }
    return all;
  }();
  const int cx = static_cast<int>(std::floor(u * grid)), cy = static_cast<int>(std::floor(v * grid));
  float star = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = Wrap(cx + dx, grid), gy = Wrap(cy + dy, grid);
      const Cell& cell = cells[static_cast<std::size_t>(gy * grid + gx)];
      if (!cell.lit) continue;
      // Uses the unwrapped cell, so a star that straddles the edge is drawn on both sides of it.
      const float sx = (static_cast<float>(cx + dx) + cell.x) / grid;
      const float sy = (static_cast<float>(cy + dy) + cell.y) / grid;
      // At a star's size or further it adds nothing, and hypot is never below either side.
      if (std::fabs(u - sx) >= cell.size || std::fabs(v - sy) >= cell.size) continue;
      const float d = std::hypot(u - sx, v - sy);
      star = std::max(star, 1.0f - SmoothStep(cell.size * 0.3f, cell.size, d));
    }
  }
  return MixColor(c, Color{1.0f, 0.97f, 0.88f}, star);
}

Color Sunset(float u, float v) {
  const Color low{1.0f, 0.62f, 0.3f}, mid{0.95f, 0.4f, 0.42f}, high{0.42f, 0.24f, 0.52f};
  const float b = Band(v);
  // Both halves give `mid` at b = 0.5, so they join smoothly; b = 0.25 is an even mix of low and
  // mid.
  Color c = b < 0.5f ? MixColor(low, mid, b * 2.0f) : MixColor(mid, high, (b - 0.5f) * 2.0f);
  const float streak = SmoothStep(0.55f, 0.75f, Fbm(u, v, 2, 10, 4, 101));  // long thin clouds
  c = MixColor(c, Color{0.36f, 0.18f, 0.36f}, streak * 0.55f);
  const float glow = std::pow(Fbm(u, v, 3, 3, 3, 102), 2.0f) * 0.15f;
  // Red already starts at 1 in the low colour, so the added glow has to be clamped.
  return {Clamp01(c.r + glow), Clamp01(c.g + glow * 0.6f), c.b, 1};
}

std::shared_ptr<engine::Material> MakeMaterial(std::string name, Color color, std::shared_ptr<engine::Texture> tex,
                                               engine::Shading shading) {
  auto m = std::make_shared<engine::Material>();
  m->name = std::move(name);
  m->color = color;
  m->texture = std::move(tex);
  m->shading = shading;
  return m;
}

// Designs and backgrounds are painted together, the first time either is asked for.
struct Art {
  std::vector<std::shared_ptr<engine::Material>> designs, backgrounds;
};

const Art& TheArt() {
  // If the early painter and a scene ask at the same time, one paints and the other waits here.
  // Nothing called while painting may call TheArt again.
  static const Art art = [] {
    using engine::Shading;
    // The order counts: t[0] to t[9] are picked by position below, and the order of the pushes is
    // the index callers use.
    const std::vector<std::shared_ptr<engine::Texture>> t = PaintAll({{256, 128, "wood", Wood},
                                                                      {256, 128, "stone", Stone},
                                                                      {256, 128, "brick", Brick},
                                                                      {128, 128, "metal", Metal},
                                                                      {256, 128, "marble", Marble},
                                                                      {128, 128, "ice", Ice},
                                                                      {128, 128, "crate", Crate},
                                                                      {256, 256, "sky", Sky},
                                                                      {256, 256, "night", Night},
                                                                      {256, 256, "sunset", Sunset}});
    const Color white{1, 1, 1, 1};
    Art a;
    a.designs.push_back(MakeMaterial("Wood", {0.9f, 0.56f, 0.22f}, t[0], Shading::Lit));
    a.designs.push_back(MakeMaterial("Stone", {0.36f, 0.56f, 0.82f}, t[1], Shading::Lit));
    a.designs.push_back(MakeMaterial("Brick", {0.86f, 0.3f, 0.2f}, t[2], Shading::Lit));
    a.designs.push_back(MakeMaterial("Metal", {0.3f, 0.7f, 0.8f}, t[3], Shading::Lit));
    a.designs.push_back(MakeMaterial("Marble", {0.95f, 0.45f, 0.66f}, t[4], Shading::Lit));
    a.designs.push_back(MakeMaterial("Ice", {0.4f, 0.8f, 1.0f}, t[5], Shading::Lit));
    a.designs.push_back(MakeMaterial("Crate", {0.82f, 0.6f, 0.2f}, t[6], Shading::Lit));
    a.backgrounds.push_back(MakeMaterial("Sky", white, t[7], Shading::Unlit));
    a.backgrounds.push_back(MakeMaterial("Night", white, t[8], Shading::Unlit));
    a.backgrounds.push_back(MakeMaterial("Sunset", white, t[9], Shading::Unlit));
    return a;
  }();
  return art;
}

}  // namespace

const std::vector<std::shared_ptr<engine::Material>>& DesignMaterials() { return TheArt().designs; }

const std::vector<std::shared_ptr<engine::Material>>& BackgroundMaterials() { return TheArt().backgrounds; }

const std::vector<std::shared_ptr<engine::Material>>& ShopArt(std::string_view kind) {
  // Static, so the reference returned for an unknown kind stays valid. The match on the name is
  // exact, including its case.
  static const std::vector<std::shared_ptr<engine::Material>> none;
  if (kind == "Design") return DesignMaterials();
  if (kind == "Background") return BackgroundMaterials();
  return none;
}

ArtAhead::ArtAhead() {
  try {
    // The result is dropped on purpose, since the call is made only to fill the static. If the
    // thread cannot start, painter_ stays empty.
    painter_ = std::thread([] { TheArt(); });
  } catch (const std::system_error&) {
  }
}

ArtAhead::~ArtAhead() {
  // Destroying a std::thread that is still joinable ends the program, so this waits for the
  // painting to finish; an empty painter_ is skipped.
  if (painter_.joinable()) painter_.join();
}
