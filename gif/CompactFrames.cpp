// Making animations small: the passes of CompactFrames, in order. Each pass's
// work lives in a file named for it (MaskAndTrimFrames, CheaperTransparentPixels,
// SortTablesByUse; UnifyColorTables runs before).
#include "gif/CheaperTransparentPixels.h"
#include "gif/CodeSize.h"
#include "gif/CompactSteps.h"
#include "gif/GIFImage.h"
#include "gif/PixelScan.h"
#include "gif/Progress.h"

namespace gif {

bool HandOnDelay(TGIFImageList& frames, int index) {
    TGIFGraphicControlExtension* own = frames[index].GraphicControlExtension();
    const int delay = own ? own->Delay() : 0;
    if (delay == 0) return true;
    TGIFGraphicControlExtension* before = index > 0 ? frames[index - 1].GraphicControlExtension() : nullptr;
    if (!before) return false;
    const int total = before->Delay() + delay;
    if (total <= TGIFGraphicControlExtension::kMaxDelay) {
        before->SetDelay(std::uint16_t(total));
        return true;
    }
    before->SetDelay(TGIFGraphicControlExtension::kMaxDelay);
    own->SetDelay(std::uint16_t(total - TGIFGraphicControlExtension::kMaxDelay));
    return false;
}

namespace {

bool IsNeedlessControl(const TGIFGraphicControlExtension& control, bool singleFrame) {
    return (control.Delay() == 0 || singleFrame) && !control.Transparent() && !control.UserInput() &&
           (LeavesAreaAsItIs(control.Disposal()) || singleFrame);
}

}  // namespace

void TGIFImage::CompactFrames(CompactOptions options, ReductionMethod reduction) {
    if (frames_.Empty()) return;
    // Progress counts against six steps per frame. The passes take at most four per
    // frame and one more, so the reports stop short of 100 until Complete().
    ScopedProgress progress(*this, msg::Optimizing, 6 * frames_.Count());

    if (options & compact::SortTables) {
        if (GlobalColorMap().Count() > 0) GlobalColorMap().SortByUse();
        for (int i = 0; i < frames_.Count(); ++i) {
            if (frames_[i].ColorMap().Count() > 0) frames_[i].ColorMap().SortByUse();
            progress.Step();
        }
    }

    if (options & compact::StripExtras) {
        for (int i = 0; i < frames_.Count(); ++i) {
            TGIFSubImage& frame = frames_[i];
            if (frame.Transparent() && !UsesIndex(frame, frame.TransparentIndex()))
                frame.GraphicControlExtension()->SetTransparent(false);
            progress.Step();
        }
        // Restoring is needless when the next frame paints over all of it. (That
        // frame must cover the whole restored area, and must not itself go back to
        // the picture before it, which would show the restored area again.)
        for (int i = 0; i + 1 < frames_.Count(); ++i) {
            TGIFGraphicControlExtension* control = frames_[i].GraphicControlExtension();
            TGIFSubImage& next = frames_[i + 1];
            if (!control || !RestoresArea(control->Disposal())) continue;
            const Rect common = Intersection(frames_[i].BoundsRect(), next.BoundsRect());
            if (!next.Transparent() && DisposalOf(next) != Disposal::RestorePrevious && !common.Empty() &&
                common == frames_[i].BoundsRect())
                control->SetDisposal(Disposal::NoneSpecified);
        }
    }

    if (options & compact::MaskUnchanged) {
        // Only masking turns transparency on here, and it goes from the last frame to
        // the first: the first frame that shares its transparent index is either the
        // first that did so before the pass or the last frame masked that does.
        int firstSharer = -1;
        for (int k = 0; k < frames_.Count() && firstSharer < 0; ++k)
            if (frames_[k].SharesTransparentIndex()) firstSharer = k;
        for (int k = frames_.Count() - 1; k >= 1; --k) {
            int p = k - 1;
            while (p > 0 && DisposalOf(frames_[p]) == Disposal::RestorePrevious) --p;
            const TGIFSubImage* sharer = firstSharer >= 0 && firstSharer != k ? &frames_[firstSharer] : nullptr;
            frames_[k].MaskAgainst(&frames_[p], sharer);
            if (frames_[k].SharesTransparentIndex() && (firstSharer < 0 || k < firstSharer)) firstSharer = k;
            progress.Step();
        }
    }

    if (options & compact::TrimBorders) {
        for (int k = frames_.Count() - 1; k >= 0; --k) {
            TGIFSubImage& frame = frames_[k];
            if (!frame.IsEmpty() && frame.Transparent() && !frame.TrimFrame() && HandOnDelay(frames_, k))
                frames_.Delete(k);
            progress.Step();
        }
    }

    if (options & compact::MaskUnchanged) ChooseCheaperTransparentPixels(*this);
    if (options & (compact::MaskUnchanged | compact::TrimBorders)) {
        OrderGlobalTableForNarrowCodes(*this);
        for (int k = 0; k < frames_.Count(); ++k) NarrowTransparentIndex(frames_[k]);
    }

    if (options & compact::StripExtras) {
        for (int k = frames_.Count() - 1; k >= 0; --k) {
            TGIFSubImage& frame = frames_[k];
            TGIFExtensionList& extensions = frame.Extensions();
            const bool singleFrame = frames_.Count() == 1;
            for (int e = extensions.Count() - 1; e >= 0; --e) {
                TGIFExtension& extension = extensions[e];
                const bool foreign = dynamic_cast<TGIFCommentExtension*>(&extension) ||
                                     dynamic_cast<TGIFTextExtension*>(&extension) ||
                                     dynamic_cast<TGIFUnknownAppExtension*>(&extension);
                const bool misplacedLoop =
                    dynamic_cast<TGIFAppExtNSLoop*>(&extension) && (k > 0 || singleFrame);
                auto* control = dynamic_cast<TGIFGraphicControlExtension*>(&extension);
                if (foreign || misplacedLoop || (control && IsNeedlessControl(*control, singleFrame)))
                    extensions.Delete(e);
            }
            if (frame.IsEmpty() && extensions.Empty()) frames_.Delete(k);
        }
        progress.Step();
    }

    if (!(options & compact::StripExtras) && (options & compact::RequantizeColors) &&
        reduction == ReductionMethod::FixedPalette)
        throw GIFException(msg::InvalidReduction);
    progress.Complete();
}

}  // namespace gif

