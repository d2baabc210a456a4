// Makes "green_ic.dat": a green circuit board with chips, traces and pads,
// lit from the top left, as a 320 x 200 PCX picture with the show's palette.
//
// The board is built as a height map with a material per pixel; lighting,
// cast shadows and a faint weave of the glass fibre then pick each pixel's
// entry in its material's ramp. Only exact arithmetic and square roots are
// used, so the picture comes out the same, byte for byte, on every machine.
//
// Usage: make-board OUTPUT
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/common/pcx_writer.h"
#include "tools/common/show_palette.h"

namespace {
constexpr int width = 320;
constexpr int height = 200;

enum Material : uint8_t { mask, trace, tin, epoxy, silk, gold, hole };

// The edge connector's fingers, 12 pixels apart from column 193.
constexpr int fingers = 9;
constexpr int fingerX(int i)
{
    return 193 + 12 * i;
}

Material material[height][width];
double relief[height][width];   // height above the board, in pixels
double tone[height][width];     // the material's own brightness, about 1.0

bool Inside(int x, int y)
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

void Put(int x, int y, Material m, double h, double t = 1.0)
{
    if (!Inside(x, y)) return;
    material[y][x] = m;
    relief[y][x] = h;
    tone[y][x] = t;
}

// A raised block whose sides slope over `bevel` pixels.
void Block(int x0, int y0, int x1, int y1, Material m, double top, double bevel, double t = 1.0)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int edge = x - x0;
            if (x1 - x < edge) edge = x1 - x;
            if (y - y0 < edge) edge = y - y0;
            if (y1 - y < edge) edge = y1 - y;
            double h = bevel > 0 && edge < bevel ? top * (edge + 1) / (bevel + 1) : top;
            Put(x, y, m, h, t);
        }
    }
}

// A round dab of radius r: a dome of height `top` (flat when `dome` is 0).
void Disc(int cx, int cy, double r, Material m, double top, double dome)
{
    int reach = static_cast<int>(r) + 1;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            double d2 = dx * dx + dy * dy;
            if (d2 > r * r + 0.5) continue;
            double h = top - dome * d2 / (r * r + 1.0);
            Put(cx + dx, cy + dy, m, h);
        }
    }
}

// A pad or via: a tinned ring around a drilled hole.
void Via(int cx, int cy, double r, double drill)
{
    Disc(cx, cy, r, tin, 1.4, 0.5);
    if (drill > 0) Disc(cx, cy, drill, hole, -1.0, 0.0);
}

// One straight piece of trace (horizontal, vertical or 45 degrees), drawn
// as a row of round dabs so that bends and ends come out round; the trace
// is raised a little in its middle, as copper under the mask is.
void TraceSegment(int x0, int y0, int x1, int y1, double r)
{
    int dx = (x1 > x0) - (x1 < x0);
    int dy = (y1 > y0) - (y1 < y0);
    int x = x0, y = y0;
    int reach = static_cast<int>(r) + 1;
    while (true) {
        for (int oy = -reach; oy <= reach; ++oy) {
            for (int ox = -reach; ox <= reach; ++ox) {
                double d2 = ox * ox + oy * oy;
                if (d2 > r * r + 0.3) continue;
                int px = x + ox, py = y + oy;
                if (!Inside(px, py)) continue;
                if (material[py][px] != mask && material[py][px] != trace) continue;
                double h = 1.0 - 0.45 * d2 / (r * r + 1.0);
                if (material[py][px] == trace && relief[py][px] >= h) continue;
                Put(px, py, trace, h);
            }
        }
        if (x == x1 && y == y1) break;
        if (x != x1) x += dx;
        if (y != y1) y += dy;
    }
}

// A trace from (x0, y0) to (x1, y1): straight along the longer axis, then a
// 45 degree run into the end point, the way boards of the time were routed.
void Route(int x0, int y0, int x1, int y1, double r = 1.0)
{
    int ax = x1 > x0 ? x1 - x0 : x0 - x1;
    int ay = y1 > y0 ? y1 - y0 : y0 - y1;
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    int bx, by;
    if (ax >= ay) {
        bx = x1 - sx * ay;
        by = y0;
    } else {
        bx = x0;
        by = y1 - sy * ax;
    }
    TraceSegment(x0, y0, bx, by, r);
    TraceSegment(bx, by, x1, y1, r);
}

// A route through several corners.
void Path(const int *points, int count, double r = 1.0)
{
    for (int i = 0; i + 1 < count; ++i) TraceSegment(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3], r);
}

// The small print: a 3 x 5 pixel alphabet for the silkscreen and the
// markings on the chips.
const char *TinyGlyph(char c)
{
    switch (c) {
    case '0': return "###" "#.#" "#.#" "#.#" "###";
    case '1': return ".#." "##." ".#." ".#." "###";
    case '2': return "##." "..#" ".#." "#.." "###";
    case '3': return "##." "..#" ".#." "..#" "##.";
    case '4': return "#.#" "#.#" "###" "..#" "..#";
    case '5': return "###" "#.." "##." "..#" "##.";
    case '6': return ".##" "#.." "###" "#.#" "###";
    case '7': return "###" "..#" ".#." ".#." ".#.";
    case '8': return "###" "#.#" "###" "#.#" "###";
    case '9': return "###" "#.#" "###" "..#" "##.";
    case 'A': return ".#." "#.#" "###" "#.#" "#.#";
    case 'B': return "##." "#.#" "##." "#.#" "##.";
    case 'C': return ".##" "#.." "#.." "#.." ".##";
    case 'D': return "##." "#.#" "#.#" "#.#" "##.";
    case 'E': return "###" "#.." "##." "#.." "###";
    case 'G': return ".##" "#.." "#.#" "#.#" ".##";
    case 'I': return "###" ".#." ".#." ".#." "###";
    case 'J': return "..#" "..#" "..#" "#.#" ".#.";
    case 'K': return "#.#" "#.#" "##." "#.#" "#.#";
    case 'L': return "#.." "#.." "#.." "#.." "###";
    case 'M': return "#.#" "###" "###" "#.#" "#.#";
    case 'N': return "##." "#.#" "#.#" "#.#" "#.#";
    case 'O': return ".#." "#.#" "#.#" "#.#" ".#.";
    case 'P': return "##." "#.#" "##." "#.." "#..";
    case 'R': return "##." "#.#" "##." "#.#" "#.#";
    case 'S': return ".##" "#.." ".#." "..#" "##.";
    case 'T': return "###" ".#." ".#." ".#." ".#.";
    case 'U': return "#.#" "#.#" "#.#" "#.#" "###";
    case 'V': return "#.#" "#.#" "#.#" "#.#" ".#.";
    case 'X': return "#.#" "#.#" ".#." "#.#" "#.#";
    case 'Y': return "#.#" "#.#" ".#." ".#." ".#.";
    case '-': return "..." "..." "###" "..." "...";
    case '+': return "..." ".#." "###" ".#." "...";
    case '.': return "..." "..." "..." "..." ".#.";
    default: return nullptr;
    }
}

// Prints `text` at (x, y) in material `m`, 4 pixels to a character.
void Print(int x, int y, const char *text, Material m, double h, double t)
{
    for (; *text; ++text, x += 4) {
        const char *glyph = TinyGlyph(*text);
        if (!glyph) continue;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (glyph[r * 3 + c] == '#') Put(x + c, y + r, m, h, t);
            }
        }
    }
}

// A silkscreen frame around a part, one pixel wide.
void SilkFrame(int x0, int y0, int x1, int y1)
{
    for (int x = x0; x <= x1; ++x) {
        if (material[y0][x] == mask || material[y0][x] == trace) Put(x, y0, silk, 0.15);
        if (material[y1][x] == mask || material[y1][x] == trace) Put(x, y1, silk, 0.15);
    }
    for (int y = y0; y <= y1; ++y) {
        if (material[y][x0] == mask || material[y][x0] == trace) Put(x0, y, silk, 0.15);
        if (material[y][x1] == mask || material[y][x1] == trace) Put(x1, y, silk, 0.15);
    }
}

// A chip in a dual-in-line package: legs along the top and bottom edges.
void DualInLineChip(int x0, int y0, int x1, int y1, int legs, const char *marking)
{
    double pitch = static_cast<double>(x1 - x0 - 6) / (legs - 1);
    for (int i = 0; i < legs; ++i) {
        int lx = x0 + 3 + static_cast<int>(i * pitch + 0.5);
        Via(lx, y0 - 4, 2.6, 1.0);
        Via(lx, y1 + 4, 2.6, 1.0);
        Block(lx - 1, y0 - 4, lx + 1, y0, tin, 2.0, 0, 1.05);
        Block(lx - 1, y1, lx + 1, y1 + 4, tin, 2.0, 0, 1.05);
    }
    Block(x0, y0, x1, y1, epoxy, 4.5, 2.0);
    // The notch that marks pin 1, and the maker's print.
    Disc(x0 + 1, (y0 + y1) / 2, 2.5, epoxy, 2.5, 0.0);
    Disc(x0 + 6, y1 - 5, 1.5, epoxy, 4.2, 0.0);
    Print(x0 + 10, (y0 + y1) / 2 - 2, marking, epoxy, 4.5, 1.9);
}

// A square flat-pack chip with fine legs on all four sides.
void FlatPackChip(int x0, int y0, int x1, int y1, const char *marking)
{
    for (int p = x0 + 4; p <= x1 - 4; p += 3) {
        Block(p, y0 - 6, p, y0 - 1, tin, 1.2, 0, 1.1);
        Block(p, y1 + 1, p, y1 + 6, tin, 1.2, 0, 1.1);
    }
    for (int p = y0 + 4; p <= y1 - 4; p += 3) {
        Block(x0 - 6, p, x0 - 1, p, tin, 1.2, 0, 1.1);
        Block(x1 + 1, p, x1 + 6, p, tin, 1.2, 0, 1.1);
    }
    Block(x0, y0, x1, y1, epoxy, 3.5, 2.0);
    Disc(x0 + 6, y0 + 6, 2.0, epoxy, 3.1, 0.0);
    Print(x0 + 10, (y0 + y1) / 2 - 6, marking, epoxy, 3.5, 1.9);
    Print(x0 + 10, (y0 + y1) / 2 + 2, "9917", epoxy, 3.5, 1.6);
}

// A small surface-mounted part: a body between two tinned ends.
void SmallPart(int x, int y, bool upright, double bodyTone)
{
    if (upright) {
        Block(x, y, x + 3, y + 2, tin, 1.6, 0, 1.0);
        Block(x, y + 7, x + 3, y + 9, tin, 1.6, 0, 1.0);
        Block(x, y + 3, x + 3, y + 6, epoxy, 1.8, 1.0, bodyTone);
    } else {
        Block(x, y, x + 2, y + 3, tin, 1.6, 0, 1.0);
        Block(x + 7, y, x + 9, y + 3, tin, 1.6, 0, 1.0);
        Block(x + 3, y, x + 6, y + 3, epoxy, 1.8, 1.0, bodyTone);
    }
}

// An electrolytic capacitor seen from above: a round can with a scored top.
void Capacitor(int cx, int cy, double r)
{
    Disc(cx, cy, r, tin, 6.0, 2.5);
    for (int d = static_cast<int>(-r) + 3; d <= static_cast<int>(r) - 3; ++d) {
        Put(cx + d, cy, tin, relief[cy][cx + d] - 0.8, 0.7);
        Put(cx, cy + d, tin, relief[cy + d][cx] - 0.8, 0.7);
    }
}

// The board's faint glass-fibre weave and the slow change of the mask's
// thickness: a texture of a few per cent, never flat noise.
double Weave(int x, int y)
{
    int u = (x + y) & 7, v = (x - y + 800) & 7;
    double a = (u < 4 ? u : 8 - u) / 4.0;
    double b = (v < 4 ? v : 8 - v) / 4.0;
    uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    double grain = static_cast<double>(hash & 255) / 255.0 - 0.5;
    return 0.035 * (a * b - 0.25) + 0.025 * grain;
}

void BuildBoard()
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) Put(x, y, mask, 0.0);
    }

    // The traces first, so that parts and pads sit on top of them. Where a
    // bus turns, the traces on the inside of the turn bend first, so that
    // the diagonals stay as far apart as the straight runs.
    // A bus from every other leg on the flat pack's left side: left, 45
    // degrees down, left again to a column of vias beside the crystal.
    for (int i = 0; i < 7; ++i) {
        int y = 44 + 6 * i;
        int bendX = 160 + 3 * i;
        int endY = 70 + 6 * i;
        int viaX = 122 + 4 * (i % 2);
        int pts[] = {186, y, bendX, y, bendX - (endY - y), endY, viaX, endY};
        Path(pts, 4);
        Via(viaX, endY, 2.4, 1.0);
    }
    // The flat pack's bottom legs: every other one down and to the right to
    // the connector's fingers 1 to 8, the rightmost bending first.
    for (int i = 0; i < 8; ++i) {
        int px = 205 + 6 * i, fx = fingerX(i + 1), bendY = 131 - 3 * i;
        int pts[] = {px, 106, px, bendY, fx, bendY + (fx - px), fx, 186};
        Path(pts, 4);
    }
    // The right side of the flat pack fans out to a column of vias.
    for (int i = 0; i < 8; ++i) Route(268, 41 + 6 * i, 296, 28 + 8 * i);
    for (int i = 0; i < 8; ++i) Via(298, 28 + 8 * i, 2.6, 1.1);
    // The upper chip's legs meet the lower chip's.
    static const int upperLegs[] = {35, 44, 52, 61, 70, 79, 87};
    static const int lowerLegs[] = {35, 45, 54, 64, 74, 83, 93};
    for (int i = 0; i < 7; ++i) Route(upperLegs[i], 54, lowerLegs[i], 74);
    // The lower chip's legs drop into a staggered row of vias just below it.
    for (int i = 0; i < 7; ++i) {
        int viaY = 107 + 3 * (i % 2);
        int stub[] = {lowerLegs[i], 100, lowerLegs[i], viaY};
        Path(stub, 2);
        Via(lowerLegs[i], viaY, 2.4, 1.0);
    }
    // The supply: a broad trace from the left edge, under the lower chip and
    // round to finger 0. Below it, from row 121 to 189 and column 6 to 181,
    // the board is bare mask: the credits are written there.
    {
        int pts[] = {14, 70, 14, 110, 21, 117, 186, 117, 193, 124, 193, 186};
        Path(pts, 6, 2.0);
        Via(14, 70, 3.2, 1.4);
    }
    // A ground strip along the top edge with its stitching vias.
    TraceSegment(6, 6, 314, 6, 2.0);
    for (int x = 20; x < 300; x += 28) Via(x, 6, 2.2, 0.9);

    // The edge connector: gold fingers along the bottom edge, right of the
    // credits.
    for (int i = 0; i < fingers; ++i) {
        int fx = fingerX(i);
        Block(fx - 4, 186, fx + 4, 199, gold, 1.1, 1.0);
    }

    // The parts.
    FlatPackChip(192, 34, 262, 100, "TS-99");
    DualInLineChip(32, 28, 108, 50, 9, "AV1999");
    DualInLineChip(32, 78, 96, 96, 7, "GIC 74");
    // The crystal: a tinned can with rounded ends.
    Block(128, 34, 164, 50, tin, 3.2, 3.0, 0.95);
    Disc(128, 42, 8.0, tin, 3.2, 1.0);
    Disc(164, 42, 8.0, tin, 3.2, 1.0);
    Print(138, 40, "14.3", tin, 3.3, 0.6);
    // Small parts scattered where the traces leave the chips.
    SmallPart(120, 58, false, 1.1);
    SmallPart(140, 58, false, 1.1);
    SmallPart(112, 100, false, 1.1);
    SmallPart(160, 100, true, 1.4);
    SmallPart(168, 100, true, 1.4);
    SmallPart(10, 60, true, 1.1);
    Capacitor(292, 112, 14.0);
    Capacitor(305, 158, 8.0);
    // Mounting holes at three corners (none in the credits' corner).
    Via(12, 16, 6.0, 3.5);
    Via(308, 16, 6.0, 3.5);
    Via(308, 188, 6.0, 3.5);

    // The silkscreen.
    SilkFrame(26, 20, 114, 58);
    SilkFrame(26, 70, 102, 104);
    SilkFrame(182, 24, 272, 110);
    SilkFrame(118, 54, 153, 64);
    Print(27, 14, "U2", silk, 0.15, 1.0);
    Print(27, 64, "U3", silk, 0.15, 1.0);
    Print(183, 18, "U1", silk, 0.15, 1.0);
    Print(120, 24, "X1", silk, 0.15, 1.0);
    Print(284, 129, "C1", silk, 0.15, 1.0);
    Print(298, 143, "C2", silk, 0.15, 1.0);
    Print(161, 111, "R1", silk, 0.15, 1.0);
    Print(196, 14, "GREEN IC REV 2  1999", silk, 0.15, 1.0);
    Print(176, 192, "J1", silk, 0.15, 1.0);
    Print(18, 108, "+5V", silk, 0.15, 1.0);
}

// The light comes from the top left, a little above the board.
constexpr double lightX = -0.55, lightY = -0.65, lightZ = 0.75;

double Relief(int x, int y)
{
    if (x < 0) x = 0;
    if (x >= width) x = width - 1;
    if (y < 0) y = 0;
    if (y >= height) y = height - 1;
    return relief[y][x];
}

// How much of the light reaches (x, y): 1.0 in the open, less where a
// higher part stands between the point and the light.
double Sunlit(int x, int y)
{
    double h = relief[y][x];
    for (int d = 1; d <= 12; ++d) {
        double blocker = Relief(x - d, y - d);
        if (blocker > h + 0.55 * d) return 0.45 + 0.03 * d;
    }
    return 1.0;
}

PaletteRange RangeOf(Material m)
{
    switch (m) {
    case mask: return maskRange;
    case trace: return traceRange;
    case tin: return tinRange;
    case epoxy: return epoxyRange;
    case silk: return silkRange;
    case gold: return goldRange;
    case hole: return maskRange;
    }
    return maskRange;
}

void Shade(uint8_t *pixels)
{
    double lightLength = std::sqrt(lightX * lightX + lightY * lightY + lightZ * lightZ);
    double lx = lightX / lightLength, ly = lightY / lightLength, lz = lightZ / lightLength;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Material m = material[y][x];
            if (m == hole) {
                pixels[y * width + x] = 0;
                continue;
            }
            double gx = (Relief(x + 1, y) - Relief(x - 1, y)) * 0.5;
            double gy = (Relief(x, y + 1) - Relief(x, y - 1)) * 0.5;
            double nLength = std::sqrt(gx * gx + gy * gy + 1.0);
            double nx = -gx / nLength, ny = -gy / nLength, nz = 1.0 / nLength;
            double facing = nx * lx + ny * ly + nz * lz;
            if (facing < 0) facing = 0;
            // Flat ground faces the light by lz; that is the middle of a ramp.
            double lit = 0.2 + 0.5 * facing / lz * Sunlit(x, y);
            // The far corner of the board lies a little darker.
            lit *= 1.08 - 0.22 * (x / 320.0 + y / 200.0) * 0.5;
            // and the board darkens a little towards its edges.
            int edge = x < width - 1 - x ? x : width - 1 - x;
            if (y < edge) edge = y;
            if (height - 1 - y < edge) edge = height - 1 - y;
            if (edge < 10) lit *= 0.86 + 0.014 * edge;
            double b = lit * tone[y][x];
            if (m == mask || m == trace) b += Weave(x, y);
            if (m == tin || m == gold) {
                // Metal throws a glint where its surface mirrors the light.
                double hx = lx, hy = ly, hz = lz + 1.0;
                double hLength = std::sqrt(hx * hx + hy * hy + hz * hz);
                double glint = (nx * hx + ny * hy + nz * hz) / hLength;
                if (glint < 0) glint = 0;
                double g2 = glint * glint, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8;
                b = b * 0.8 + 0.45 * g16 * g16 * Sunlit(x, y);
            }
            if (m == epoxy) b *= 0.85;
            pixels[y * width + x] = RangeEntry(RangeOf(m), b);
        }
    }
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-board OUTPUT\n");
        return 2;
    }
    static uint8_t pixels[width * height];
    uint8_t palette6[768];
    BuildBoard();
    Shade(pixels);
    MakeShowPalette(palette6);
    return WritePcx(argv[1], pixels, palette6) ? 0 : 1;
}
