/*
 * Reduces a picture to a palette and one index per pixel in a slow, direct way. Convert builds the
 * palette for the method, with OctreePalette deriving it from the picture where asked, then walks
 * the rows in alternating directions. At each pixel it adds the error carried so far, has Lookup
 * choose an entry, and spreads the new error by the kernel's weights. The octree and the lookup
 * cells both fill as pixels arrive, so scan order affects the result.
 */
#include "testsupport/PlainReduction.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace plain {
namespace {

using gif::DitherKind;
using gif::ReductionMethod;

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// --- Octree, with owned child nodes and a recursive add ---

struct Node {
    bool leaf = false;
    // Sums over the pixels that ended in this node; Fill divides them to get the mean colour.
    long long total = 0, red = 0, green = 0, blue = 0;
    // Links the inner nodes of one level without owning them; ownership runs through children.
    Node* nextReducible = nullptr;
    std::unique_ptr<Node> children[8];
};

struct Octree {
    std::unique_ptr<Node> root;
    int leaves = 0;
    // One list of inner nodes per level, newest first. Nodes at level 8 are leaves from the start,
    // so levels 0 to 7 are enough.
    Node* reducible[8] = {};
    int limit;

    // Takes the owning link by reference, so a missing node is created in place at whatever depth
    // the recursion has reached.
    void Add(std::unique_ptr<Node>& link, int r, int g, int b, int level) {
        if (!link) {
            link = std::make_unique<Node>();
            link->leaf = level == 8;
            if (link->leaf) {
                ++leaves;
            } else {
                link->nextReducible = reducible[level];
                reducible[level] = link.get();
            }
        }
        // A collapsed node is a leaf above level 8, so later pixels of its region stop here
        // instead of growing children again.
        if (link->leaf) {
            link->total += 1;
            link->red += r;
            link->green += g;
            link->blue += b;
            return;
        }
        const int shift = 7 - level;
        // One bit of each channel picks the child, highest bit first. For 200, 100, 50 level 0
        // sees bits 1, 0, 0 and takes child 4; level 1 sees 1, 1, 0 and takes child 6.
        const int child = ((r >> shift) & 1) * 4 + ((g >> shift) & 1) * 2 + ((b >> shift) & 1);
        Add(link->children[child], r, g, b, level + 1);
    }

    // Folds the newest inner node of the deepest level into one leaf. At least one inner node must
    // exist, which holds while there are two leaves or more. The children are all leaves, since an
    // inner child would stand in a deeper list.
    void Collapse() {
        int level = 7;
        while (level > 0 && !reducible[level]) --level;
        Node* node = reducible[level];
        reducible[level] = node->nextReducible;
        int count = 0;
        for (auto& child : node->children) {
            if (!child) continue;
            node->total += child->total;
            node->red += child->red;
            node->green += child->green;
            node->blue += child->blue;
            // Being a leaf, the child stands in no reducible list, so freeing it leaves no
            // dangling link.
            child.reset();
            ++count;
        }
        node->leaf = true;
        // Three merged children lower the count by 2. A single child lowers it by 0, which is why
        // the caller repeats until the limit is met.
        leaves -= count - 1;
    }

    // Walks the children in index order, which fixes the palette order. The means are cut to whole
    // numbers: reds of 200 and 201 give 200.
    void Fill(const Node& node, std::vector<gfx::Rgb>& out) const {
        if (node.leaf) {
            if (node.total == 0)
                out.push_back({0, 0, 0});
            else
                out.push_back({std::uint8_t(node.red / node.total), std::uint8_t(node.green / node.total),
                               std::uint8_t(node.blue / node.total)});
            return;
        }
        for (const auto& child : node.children)
            if (child) Fill(*child, out);
    }
};

// --- Lookups ---

struct Lookup {
    ReductionMethod method;
    std::vector<gfx::Rgb> palette;
    // One entry for each combination of the top five bits of the channels, 32 * 32 * 32 in all; -1
    // marks a cell with no palette index yet.
    std::vector<int> cells = std::vector<int>(32768, -1);

    // For 200, 100, 50 this is 6 * 1024 + 12 * 32 + 25 = 6553.
    static int Cell(int r, int g, int b) { return (b >> 3) * 1024 + (g >> 3) * 32 + (r >> 3); }

    explicit Lookup(ReductionMethod m, std::vector<gfx::Rgb> p) : method(m), palette(std::move(p)) {
        for (int i = 0; i < int(palette.size()); ++i) {
            int& cell = cells[Cell(palette[i].red, palette[i].green, palette[i].blue)];
            // When two palette colours share a cell the lower index keeps it, so a pixel in that
            // cell gets the first colour even if the second is nearer.
            if (cell == -1) cell = i;
        }
    }

    // Returns the palette index and, through the last three parameters, the colour it stands for,
    // which Convert needs to work out the error.
    int Match(int r, int g, int b, int& outR, int& outG, int& outB) {
        if (method == ReductionMethod::BlackWhite) {
            // The weights add up to 256 and 32512 is 127 * 256, so grey 127 still gives black and
            // grey 128 gives white.
            const int s = 77 * r + 150 * g + 29 * b;
            outR = outG = outB = s > 32512 ? 255 : 0;
            return s > 32512 ? 1 : 0;
        }
        if (method == ReductionMethod::GrayShades) {
            const int grey = (77 * r + 150 * g + 29 * b) >> 8;
            outR = outG = outB = grey;
            return grey;
        }
        if (method == ReductionMethod::WebColors) {
            // Steps are 51 apart but the switch comes 3 below each one: 47 gives 0, 48 gives 1,
            // and 255 gives 5.
            const int rr = (r + 3) / 51, gg = (g + 3) / 51, bb = (b + 3) / 51;
            outR = 51 * rr;
            outG = 51 * gg;
            outB = 51 * bb;
            // Must match the order in which Convert lays out the web palette; white is 180 + 30 +
            // 5 = 215, the last entry.
            return 36 * rr + 6 * gg + bb;
        }
        int& cell = cells[Cell(r, g, b)];
        // The first colour to reach an empty cell is searched for exactly, and its answer is
        // stored through the reference for every later colour in that cell.
        if (cell == -1) {
            // Larger than the greatest possible distance, 3 * 255 = 765, so any palette with an
            // entry yields a match.
            int best = 196608;
            for (int i = 0; i < int(palette.size()); ++i) {
                const int d = std::abs(palette[i].red - r) + std::abs(palette[i].green - g) +
                              std::abs(palette[i].blue - b);
                // The strict comparison leaves ties with the lower index.
                if (d < best) {
                    best = d;
                    cell = i;
                }
            }
        }
        outR = palette[cell].red;
        outG = palette[cell].green;
        outB = palette[cell].blue;
        return cell;
    }
};

// Where a share of the error goes: rows ahead, columns along the direction of travel, and weight
// in parts of the divisor.
struct Tap {
    int row, offset, weight;
};

struct Kernel {
    int divisor;
    int rows;
    std::vector<Tap> taps;
};

// The weights of each diffusion kernel add up to its divisor, as in 7 + 3 + 5 + 1 = 16, so the
// error is passed on whole. NearestColor gets one row and no taps, which lets Convert run the same
// loop without spreading anything.
Kernel KernelOf(DitherKind kind) {
    switch (kind) {
        case DitherKind::JarvisJudiceNinkeDiffusion:
            return {48, 3, {{0, 1, 7}, {0, 2, 5}, {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
                            {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}};
        case DitherKind::StuckiDiffusion:
            return {42, 3, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
                            {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}};
        case DitherKind::SierraDiffusion:
            return {32, 3, {{0, 1, 5}, {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
                            {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}};
        case DitherKind::BurkesDiffusion:
            return {32, 2, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}};
        case DitherKind::FloydSteinbergDiffusion:
            return {16, 2, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}};
        case DitherKind::StevensonArceDiffusion:
            return {200, 4, {{0, 2, 32}, {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16}, {2, -2, 12}, {2, 0, 26},
                             {2, 2, 12}, {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}};
        case DitherKind::NearestColor: break;
    }
    return {1, 1, {}};
}

}  // namespace

std::vector<gfx::Rgb> OctreePalette(const gfx::Bitmap& picture, int colors) {
    Octree tree;
    tree.limit = colors;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const gfx::Color c = picture.PixelColor(x, y);
            // The tree is cut back after every pixel, so it does not hold more leaves than colours
            // for longer than one step.
            tree.Add(tree.root, gfx::RedOf(c), gfx::GreenOf(c), gfx::BlueOf(c), 0);
            while (tree.leaves > colors) tree.Collapse();
        }
    std::vector<gfx::Rgb> table;
    // A picture without pixels leaves the root null, and the table then consists of black entries.
    if (tree.root) tree.Fill(*tree.root, table);
    table.resize(std::size_t(colors));  // black beyond the leaves
    return table;
}

Indexed Convert(const gfx::Bitmap& picture, ReductionMethod method, DitherKind kind, int paletteBits) {
    std::vector<gfx::Rgb> palette;
    switch (method) {
        case ReductionMethod::BlackWhite: palette = {{0, 0, 0}, {255, 255, 255}}; break;
        case ReductionMethod::GrayShades:
            for (int i = 0; i < 256; ++i) palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
            break;
        case ReductionMethod::WebColors:
            for (int i = 0; i < 216; ++i)
                palette.push_back({std::uint8_t(51 * (i / 36)), std::uint8_t(51 * (i / 6 % 6)), std::uint8_t(51 * (i % 6))});
            break;
        case ReductionMethod::SystemGrays: palette = {{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}}; break;
        case ReductionMethod::OctreeColors: palette = OctreePalette(picture, 1 << paletteBits); break;
        default: throw std::invalid_argument("no plain version of this method");
    }
    Lookup lookup(method, palette);
    const Kernel kernel = KernelOf(kind);
    const int width = picture.Width(), height = picture.Height();
    // The widest taps reach three columns, so this margin lets errors fall off either edge without
    // a bounds test.
    const int spare = 3;
    // errors[row ahead][channel][column + spare], row 0 being the current row.
    std::vector<std::vector<std::vector<int>>> errors(
        std::size_t(kernel.rows), std::vector<std::vector<int>>(3, std::vector<int>(std::size_t(width + 2 * spare))));

    Indexed result{palette, std::vector<std::vector<std::uint8_t>>(std::size_t(height), std::vector<std::uint8_t>(std::size_t(width)))};
    int step = 1;
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width; ++i) {
            const int x = step > 0 ? i : width - 1 - i;
            const gfx::Color c = picture.PixelColor(x, y);
            int value[3] = {gfx::RedOf(c), gfx::GreenOf(c), gfx::BlueOf(c)};
            // Half the divisor is added before a division that truncates towards zero, so signs
            // are treated differently: with divisor 16, a sum of 24 gives 2 but -24 gives -1.
            if (kind != DitherKind::NearestColor)
                for (int ch = 0; ch < 3; ++ch)
                    value[ch] = Clamp(value[ch] + (errors[0][ch][x + spare] + kernel.divisor / 2) / kernel.divisor);
            int out[3];
            result.rows[y][x] = std::uint8_t(lookup.Match(value[0], value[1], value[2], out[0], out[1], out[2]));
            // The error is measured from the clamped value, so what clamping cut off is not passed
            // on. With Floyd-Steinberg, 100 matched to 0 adds 700 to the next pixel, which reads
            // it as 708 / 16 = 44. Multiplying by step mirrors the kernel on rows that run right
            // to left.
            for (int ch = 0; ch < 3; ++ch)
                for (const Tap& t : kernel.taps) errors[t.row][ch][x + spare + t.offset * step] += t.weight * (value[ch] - out[ch]);
        }
        // Rows move up by one so that row 0 holds what was meant for the next line; the last row
        // must then be cleared or old errors would count again.
        for (int row = 0; row + 1 < kernel.rows; ++row) errors[row] = errors[row + 1];
        errors[kernel.rows - 1].assign(3, std::vector<int>(std::size_t(width + 2 * spare)));
        step = -step;
    }
    return result;
}

}  // namespace plain
