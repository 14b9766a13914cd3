#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gfx/Color.h"

namespace gif {

class TDIBReader;

// Nodes live in the quantizer's pool and refer to each other by index.
using NodeId = std::int32_t;
inline constexpr NodeId kNoNode = -1;

struct TOctreeNode {
    bool Leaf = false;
    std::uint32_t PixelTotal = 0;
    std::int64_t SumRed = 0;
    std::int64_t SumGreen = 0;
    std::int64_t SumBlue = 0;
    NodeId NextReducible = kNoNode;
    std::array<NodeId, 8> Children{kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode};
};

// Octree colour quantizer. Colours are added bit by bit from the top; whenever there
// are more leaves than ColorLimit the newest inner node of the deepest level is
// folded into a leaf. The palette is the leaves' average colours in depth-first order.
class TColorQuantizer {
public:
    TColorQuantizer(int colorLimit, int treeDepth);

    // Adds every pixel of a 24-bit picture, rows from the top, pixels left to right.
    void ScanImage(TDIBReader& reader);
    // One pixel, keeping the leaf count within the limit.
    void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // One colour per leaf, depth first with children in index order; black for an empty leaf.
    std::vector<gfx::Rgb> FillColorTable() const;

    int LeafTotal() const { return leafTotal_; }
    int ColorLimit() const { return colorLimit_; }

private:
    NodeId AddPixelColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint32_t count);
    void CollapseOneNode();
    NodeId NewNode(int level);
    void FreeNode(NodeId id);
    void AddRun(std::uint32_t color, std::uint32_t count);

    std::vector<TOctreeNode> nodes_;
    std::vector<NodeId> freeNodes_;
    NodeId root_ = kNoNode;
    int leafTotal_ = 0;
    std::array<NodeId, 8> reducibleLists_{kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode};
    int colorLimit_;
    int treeDepth_;

    // Leaf reached by a recent colour. A leaf stays the place of its colours until a
    // collapse reshapes the tree, which empties the cache by moving on a generation.
    struct CachedLeaf {
        std::uint32_t color = 0;
        std::uint32_t generation = 0;
        NodeId leaf = kNoNode;
    };
    std::array<CachedLeaf, 256> leafCache_{};
    std::uint32_t generation_ = 1;
};

}  // namespace gif
