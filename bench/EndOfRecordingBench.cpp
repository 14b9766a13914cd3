// The end of a long recording as the program runs it, without the screen: the frames
// an LCD recording gives, imported with Jarvis, Judice and Ninke diffusion in greys and
// compacted as they come; then the compaction's end, the copy for the view, its first
// picture, freeing the recording, writing the file to memory and to disk. Each step's
// wall time, in milliseconds, and what compacting cost while the recording was made.
//
//   end_of_recording_bench.exe [frames [width height]]
//
// Built twice: with the program's operator new and with the heap's, to tell what the
// allocator costs under Wine.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bench/WindowsClock.h"
#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/RecordingCompactor.h"
#include "gif/Renderer.h"
#include "testsupport/LcdRecording.h"
#include "ui/FileSystem.h"

namespace {

using bench::NowMs;
using bench::ProcessCpuMs;

// Wall and CPU time of each step; CPU time tells the steps apart on a busy machine.
class Steps {
public:
    void Mark(const char* name) {
        const double now = NowMs(), cpu = ProcessCpuMs();
        std::printf("  %-22s %8.1f ms  (CPU %8.1f ms)\n", name, now - last_, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }
    void Total() const {
        std::printf("  %-22s %8.1f ms  (CPU %8.1f ms)", "total", NowMs() - start_, ProcessCpuMs() - startCpu_);
    }

private:
    double start_ = NowMs(), startCpu_ = ProcessCpuMs();
    double last_ = start_, lastCpu_ = startCpu_;
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::stoi(argv[1]) : 3000;
    const int width = argc > 3 ? std::stoi(argv[2]) : 488;
    const int height = argc > 3 ? std::stoi(argv[3]) : 264;

    auto image = std::make_unique<gif::TGIFImage>(gif::ReductionSettings{
        gif::ReductionMethod::GrayShades, gif::DitherKind::JarvisJudiceNinkeDiffusion, gif::DefaultReduction.paletteBits});
    gif::TRecordingCompactor compactor(*image);
    testpictures::LcdRecording recording(width, height);
    const double recordStart = NowMs();
    double compactingMs = 0, compactingCpuMs = 0;
    for (int i = 0; i < frames; ++i) {
        gfx::Bitmap grab = recording.Next();
        gif::AddCapturedFrame(*image, grab, false, 100);
        const double start = NowMs(), startCpu = ProcessCpuMs();
        compactor.FrameAdded();
        compactingMs += NowMs() - start;
        compactingCpuMs += ProcessCpuMs() - startCpu;
    }
    std::printf("%d frames %dx%d recorded in %.0f ms, compacted as they came in %.0f ms (CPU %.0f ms: %.2f ms a "
                "frame); the end of the recording:\n",
                frames, width, height, NowMs() - recordStart, compactingMs, compactingCpuMs, compactingMs / frames);

    Steps steps;
    compactor.Finish();
    steps.Mark("compact");
    auto shown = std::make_unique<gif::TGIFImage>();
    shown->GifCopy(std::move(*image));
    steps.Mark("copy for the view");
    gif::TGIFRenderer renderer(*shown, gfx::kWhite);
    renderer.Seek(0);
    steps.Mark("first picture");
    image.reset();
    steps.Mark("free the recording");
    std::ostringstream bytes(std::ios::binary);
    shown->SaveToStream(bytes);
    steps.Mark("encode");
    const auto file = std::filesystem::temp_directory_path() / "lumigrab-end-bench.gif";
    ui::WriteReplacing(file.wstring(), bytes.view());
    steps.Mark("write the file");
    steps.Total();
    std::printf("  %zu bytes, %d frames left\n", bytes.view().size(), shown->Images().Count());
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return 0;
}
