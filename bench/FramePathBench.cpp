// The per-frame path of a capture: tone effects, colour reduction with dithering and
// the import into a GIF frame, on LCD-like frames of the sizes the emulator shows,
// next to Pillow doing the nearest thing on the same frames.
//
//   frame_path_bench [--quick] [--no-pillow] [--trim-heap]
//
// By default the C library keeps freed memory instead of handing it back to the
// system after every frame: on a virtual machine the page faults of taking it back
// for the next frame cost more than the work itself, and Pillow keeps its own blocks
// too. --trim-heap measures with the library's usual behaviour.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "effects/Effects.h"
#include "effects/Random.h"
#include "gfx/Bmp.h"
#include "testsupport/TestPictures.h"
#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/Reduction.h"

// Debian's Python, which has python3-pil.
#ifndef LUMIGRAB_PYTHON
#define LUMIGRAB_PYTHON "/usr/bin/python3"
#endif
#ifndef LUMIGRAB_PILLOW_SCRIPT
#define LUMIGRAB_PILLOW_SCRIPT "pillow_bench.py"
#endif

namespace {

// The machine is shared with other work, so time is the CPU time of this thread:
// waiting for a core is not counted, on either side of the comparison.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Size {
    int width, height;
};

struct Reduction {
    const char* name;
    gif::ReductionMethod method;
    int bits;
};

struct Dither {
    const char* name;
    gif::DitherKind kind;
};

constexpr Size kSizes[] = {{96, 64}, {160, 100}, {240, 128}, {488, 264}};
constexpr Reduction kReductions[] = {{"BlackWhite", gif::ReductionMethod::BlackWhite, 8},
                                     {"GrayShades", gif::ReductionMethod::GrayShades, 8},
                                     {"Octree/3", gif::ReductionMethod::OctreeColors, 3}};
constexpr Dither kDithers[] = {{"Nearest", gif::DitherKind::NearestColor},
                               {"JJN", gif::DitherKind::JarvisJudiceNinkeDiffusion},
                               {"Burkes", gif::DitherKind::BurkesDiffusion}};

// A large copy may bypass the caches, while a real grab has just been written by the
// conversion to 24 bits: read it once so that it starts out cached like the grab.
void Warm(const gfx::Bitmap& frame) {
    unsigned sum = 0;
    for (std::uint8_t b : frame.Bits()) sum += b;
    static volatile unsigned sink = 0;
    sink = sink + sum;
}

// Runs `work` on fresh copies of the frame until about `budget` seconds have been
// spent inside it; making the copy is not counted (a grab arrives freshly written, so
// the copy also stands for that). Returns microseconds per frame: the best of five
// rounds, as the Pillow side takes its best round; other work on the shared machine
// only ever adds time.
template <typename Work>
double MicrosPerFrame(const gfx::Bitmap& frame, double budget, Work work) {
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        double spent = 0;
        long frames = 0;
        while (spent < budget / 5 || frames < 3) {
            gfx::Bitmap copy = frame;
            Warm(copy);
            const double start = ThreadSeconds();
            work(copy);
            spent += ThreadSeconds() - start;
            ++frames;
        }
        rounds.push_back(spent * 1e6 / double(frames));
    }
    return *std::min_element(rounds.begin(), rounds.end());
}

void ApplyEffects(gfx::Bitmap& frame, bool noise) {
    // The built-in configuration's amounts, in the capture run's order.
    effects::ToneEffects(frame, 350, -50, -50);
    if (noise) effects::NoiseEffect(frame, 300);
}

void Import(gfx::Bitmap& frame, const Reduction& r, const Dither& d) {
    gif::TGIFImage image({r.method, d.kind, r.bits});
    image.Assign(frame);
}

// "name width height micros" lines from the Pillow script.
std::map<std::string, double> RunPillow(const std::filesystem::path& dir, double budget) {
    std::map<std::string, double> figures;
    const std::string command = std::string(LUMIGRAB_PYTHON) + " '" + std::string(LUMIGRAB_PILLOW_SCRIPT) + "' '" + dir.string() + "' " +
                                std::to_string(budget);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return figures;
    char name[64];
    int w, h;
    double micros;
    while (std::fscanf(pipe, "%63s %dx%d %lf", name, &w, &h, &micros) == 4)
        figures[std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h)] = micros;
    pclose(pipe);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, pillow = true, trimHeap = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") quick = true;
        if (arg == "--no-pillow") pillow = false;
        if (arg == "--trim-heap") trimHeap = true;
    }
#ifdef __GLIBC__
    if (!trimHeap) {
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
    }
#endif
    const double budget = quick ? 0.05 : 0.4;

    // The frames after the effects go to Pillow as BMP files.
    const auto dir = std::filesystem::temp_directory_path() / ("lumigrab-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    struct Row {
        std::string what;
        double micros;
        double pixels;
        std::string pillowKey;
    };
    std::vector<Row> rows;
    auto add = [&](std::string what, double micros, const Size& s, std::string pillowKey = "") {
        rows.push_back({std::move(what), micros, double(s.width) * s.height, std::move(pillowKey)});
        std::fprintf(stderr, ".");
    };

    std::vector<std::pair<Size, bool>> cases;
    for (const Size& s : kSizes) cases.push_back({s, false});
    cases.push_back({kSizes[3], true});  // worst case: noise 300 on the largest frame

    for (auto [size, noise] : cases) {
        const gfx::Bitmap grab = testpictures::LcdPicture(size.width, size.height, 7);
        const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height) + (noise ? " noise300" : "");
        gfx::Bitmap adjusted = grab;
        effects::RandomState = 0;
        ApplyEffects(adjusted, noise);
        const std::string file = std::to_string(size.width) + "x" + std::to_string(size.height) + (noise ? "n" : "") + ".bmp";
        const auto bmp = gfx::SaveBmp(adjusted);
        std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));

        add(tag + " effects", MicrosPerFrame(grab, budget, [&](gfx::Bitmap& f) { ApplyEffects(f, noise); }), size);
        for (const Reduction& r : kReductions)
            for (const Dither& d : kDithers) {
                const std::string pillowKey =
                    std::string(r.method == gif::ReductionMethod::BlackWhite   ? "convert1"
                                : r.method == gif::ReductionMethod::GrayShades ? "convertL"
                                                                               : "quantize8") +
                    (noise ? "n " : " ") + std::to_string(size.width) + "x" + std::to_string(size.height);
                add(tag + " " + r.name + " " + d.name,
                    MicrosPerFrame(grab, budget,
                                   [&](gfx::Bitmap& f) {
                                       ApplyEffects(f, noise);
                                       Import(f, r, d);
                                   }),
                    size, pillowKey);
            }
    }
    std::fprintf(stderr, "\n");

    std::map<std::string, double> pillowFigures;
    if (pillow) pillowFigures = RunPillow(dir, budget);
    std::filesystem::remove_all(dir);

    std::printf("%-44s %10s %10s %12s %8s\n", "whole path (effects, reduction, import)", "us/frame", "Mpixel/s",
                "Pillow us", "speed-up");
    for (const Row& r : rows) {
        std::printf("%-44s %10.1f %10.1f", r.what.c_str(), r.micros, r.pixels / r.micros);
        const auto p = pillowFigures.find(r.pillowKey);
        if (p != pillowFigures.end())
            std::printf(" %12.1f %7.1fx", p->second, p->second / r.micros);
        std::printf("\n");
    }
    if (pillow) {
        std::printf("\nPillow on the same adjusted frames (its time excludes the tone effects):\n");
        for (const auto& [key, micros] : pillowFigures) std::printf("  %-28s %10.1f us\n", key.c_str(), micros);
    }
    return 0;
}
