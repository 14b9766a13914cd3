/*
 * Builds a colour tree from pixels and folds it until its leaves fit the limit, then reads a
 * palette from the leaf averages. ScanImage and AddColor both feed AddRun, which goes straight to
 * a cached leaf or walks the tree with AddPixelColor and then calls CollapseOneNode as needed.
 * Each fold advances generation_, which makes older cache entries miss. FillColorTable only reads
 * the tree, so it shows whatever has been added so far.
 */
#include "gif/Octree.h"

#include <cstring>
#include <stdexcept>

#include "gif/DIB.h"

namespace gif {

// The depth stops at 8 because a channel has eight bits and reducibleLists_ has slots for inner
// levels 0 to 7.
TColorQuantizer::TColorQuantizer(int colorLimit, int treeDepth) : colorLimit_(colorLimit), treeDepth_(treeDepth) {
    if (colorLimit < 1) throw std::invalid_argument("An octree needs room for at least one colour");
    if (treeDepth < 1 || treeDepth > 8) throw std::invalid_argument("An octree is 1 to 8 levels deep");
}

// Leaves are only counted, while inner nodes go to the front of their level's list. That makes the
// newest one the first to be folded.
NodeId TColorQuantizer::NewNode(int level) {
    NodeId id;
    if (!freeNodes_.empty()) {
        id = freeNodes_.back();
        freeNodes_.pop_back();
        nodes_[std::size_t(id)] = TOctreeNode{};
    } else {
        id = NodeId(nodes_.size());
        nodes_.emplace_back();
    }
    TOctreeNode& node = nodes_[std::size_t(id)];
    node.Leaf = level == treeDepth_;
    if (node.Leaf) {
        ++leafTotal_;
    } else {
        node.NextReducible = reducibleLists_[std::size_t(level)];
        reducibleLists_[std::size_t(level)] = id;
    }
    return id;
}

// The slot stays in the pool, so the indices of other nodes remain valid; NewNode resets it on
// reuse.
void TColorQuantizer::FreeNode(NodeId id) { freeNodes_.push_back(id); }

// Walks down one level per bit, creating missing nodes. A count of 0 adds nothing and just finds
// the leaf.
NodeId TColorQuantizer::AddPixelColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint32_t count) {
    if (root_ == kNoNode) root_ = NewNode(0);
    NodeId id = root_;
    for (int level = 0;; ++level) {
        TOctreeNode& node = nodes_[std::size_t(id)];
        if (node.Leaf) {
            node.PixelTotal += count;
            node.SumRed += std::int64_t(red) * count;
            node.SumGreen += std::int64_t(green) * count;
            node.SumBlue += std::int64_t(blue) * count;
            return id;
        }
        const int shift = 7 - level;
        // For red 200, green 100, blue 50, the top bits 1, 0, 0 give child 4, and the next bits 1,
        // 1, 0 give child 6.
        const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        NodeId next = node.Children[std::size_t(child)];
        if (next == kNoNode) {
            next = NewNode(level + 1);  // may move the pool, so `node` is not used after this
            nodes_[std::size_t(id)].Children[std::size_t(child)] = next;
        }
        id = next;
    }
}

void TColorQuantizer::CollapseOneNode() {
    int level = treeDepth_ - 1;
    while (level > 0 && reducibleLists_[std::size_t(level)] == kNoNode) --level;
    // With every deeper list empty, this node's children are all leaves, so adding up their sums
    // loses nothing.
    const NodeId id = reducibleLists_[std::size_t(level)];
    if (id == kNoNode) return;
    TOctreeNode& node = nodes_[std::size_t(id)];
    reducibleLists_[std::size_t(level)] = node.NextReducible;
    node.NextReducible = kNoNode;
    int children = 0;
    for (NodeId& child : node.Children) {
        if (child == kNoNode) continue;
        const TOctreeNode& c = nodes_[std::size_t(child)];
        node.PixelTotal += c.PixelTotal;
        node.SumRed += c.SumRed;
        node.SumGreen += c.SumGreen;
        node.SumBlue += c.SumBlue;
        FreeNode(child);
        child = kNoNode;
        ++children;
    }
    node.Leaf = true;
    // Three children becoming one leaf lower the total by 2; a single child leaves it unchanged,
    // so AddRun may have to fold repeatedly.
    leafTotal_ -= children - 1;
    ++generation_;
}

void TColorQuantizer::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    AddRun(gfx::MakeColor(red, green, blue), 1);
}

// Adds `count` pixels of one colour. Only the first can create nodes and so call for
// collapses; the others land in whatever leaf holds the colour afterwards.
void TColorQuantizer::AddRun(std::uint32_t color, std::uint32_t count) {
    const auto red = gfx::RedOf(color), green = gfx::GreenOf(color), blue = gfx::BlueOf(color);
    // The top eight bits of the product pick one of 256 slots; colours sharing a slot replace each
    // other.
    CachedLeaf& cached = leafCache_[(color * 2654435761u) >> 24];
    if (cached.generation == generation_ && cached.color == color) {
        TOctreeNode& leaf = nodes_[std::size_t(cached.leaf)];
        leaf.PixelTotal += count;
        leaf.SumRed += std::int64_t(red) * count;
        leaf.SumGreen += std::int64_t(green) * count;
        leaf.SumBlue += std::int64_t(blue) * count;
        return;
    }
    NodeId leaf = AddPixelColor(red, green, blue, 1);
    const std::uint32_t before = generation_;
    while (leafTotal_ > colorLimit_ && reducibleLists_[0] != kNoNode) CollapseOneNode();
    if (generation_ != before) {
        // The tree changed shape: find the colour's leaf again (no node is created on the way).
        leaf = AddPixelColor(red, green, blue, 0);
    }
    if (count > 1) {
        TOctreeNode& node = nodes_[std::size_t(leaf)];
        node.PixelTotal += count - 1;
        node.SumRed += std::int64_t(red) * (count - 1);
        node.SumGreen += std::int64_t(green) * (count - 1);
        node.SumBlue += std::int64_t(blue) * (count - 1);
    }
    cached = {color, generation_, leaf};
}

void TColorQuantizer::ScanImage(TDIBReader& reader) {
    // Runs of one colour, which may go on from the end of one row into the next,
    // are added at once.
    const int width = reader.Width();
    std::uint32_t runColor = 0, runLength = 0;
    for (int y = 0; y < reader.Height(); ++y) {
        const std::uint8_t* p = reader.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Scan line bytes are in blue, green, red order.
            const std::uint32_t color = gfx::MakeColor(p[2], p[1], p[0]);
            // A zero length means no run has begun, so the initial runColor cannot match a real
            // pixel.
            if (color == runColor && runLength > 0) {
                ++runLength;
                continue;
            }
            if (runLength > 0) AddRun(runColor, runLength);
            runColor = color;
            runLength = 1;
        }
    }
    if (runLength > 0) AddRun(runColor, runLength);
}

std::vector<gfx::Rgb> TColorQuantizer::FillColorTable() const {
    std::vector<gfx::Rgb> table;
    // The lambda receives itself as an argument so that it can recurse.
    auto walk = [&](auto&& self, NodeId id) -> void {
        const TOctreeNode& node = nodes_[std::size_t(id)];
        if (node.Leaf) {
            if (node.PixelTotal == 0) {
                table.push_back({0, 0, 0});
            } else {
                const auto total = std::int64_t(node.PixelTotal);
                // Division truncates: red values 255 and 254 sum to 509 and average to 254.
                table.push_back({std::uint8_t(node.SumRed / total), std::uint8_t(node.SumGreen / total),
                                 std::uint8_t(node.SumBlue / total)});
            }
            return;
        }
        for (NodeId child : node.Children)
            if (child != kNoNode) self(self, child);
    };
    if (root_ != kNoNode) walk(walk, root_);
    return table;
}

}  // namespace gif
